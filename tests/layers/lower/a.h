#pragma once
#include <string>
#include "upper/b.h"
