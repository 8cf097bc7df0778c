#include "platform/win32/disk/reparse_rule.h"

namespace velmaron {

namespace {

// The cloud files tag and its sixteen variants, which differ in bits 12-15.
constexpr DWORD kCloudTag = 0x9000001A;
constexpr DWORD kCloudVariantBits = 0x0000F000;
// Set on what is not (wholly) on the disk: opening or reading it fetches it.
constexpr DWORD kRecallOnOpen = 0x00040000;
constexpr DWORD kRecallOnDataAccess = 0x00400000;

}  // namespace

bool EntersFolder(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  const bool cloud = (reparseTag & ~kCloudVariantBits) == kCloudTag;
  return cloud && (attributes & (kRecallOnOpen | kRecallOnDataAccess)) == 0;
}

}  // namespace velmaron
