#include "system/d.h"
#include "upper/b.h"
#include "gtest/gtest.h"
