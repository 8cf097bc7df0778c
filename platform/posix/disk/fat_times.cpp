#include "platform/posix/disk/fat_times.h"

#include <charconv>

namespace velmaron {
namespace {

constexpr std::int64_t kMsdosMagic = 0x4d44;  // msdos and vfat alike
constexpr std::int64_t kExfatMagic = 0x2011BAB0;
// 1980-01-01 00:00:00 and 2107-12-31 23:59:58 (FAT) or :59 (exFAT), read as UTC.
constexpr std::int64_t kFirstReading = 315532800;
constexpr std::int64_t kLastFatReading = 4354819198;
constexpr std::int64_t kLastExfatReading = 4354819199;

// The value of `name=` among comma-separated options, if it is there.
std::optional<std::string_view> OptionValue(std::string_view options, std::string_view name) {
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    const std::string_view option = options.substr(0, comma);
    if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=')
      return option.substr(name.size() + 1);
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FatKind> FatKindOf(std::int64_t magic) {
  if (magic == kMsdosMagic) return FatKind::Fat;
  if (magic == kExfatMagic) return FatKind::ExFat;
  return std::nullopt;
}

// The kernel lists "tz=UTC" for an offset of nought and "time_offset=N"
// (minutes ahead of UTC) for any other given at mount.
std::int64_t FatSecondsBehindUtc(std::string_view superOptions, int kernelMinutesWest) {
  if (OptionValue(superOptions, "tz") == "UTC") return 0;
  if (const auto text = OptionValue(superOptions, "time_offset")) {
    int minutesAhead = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), minutesAhead);
    if (error == std::errc() && end == text->data() + text->size()) return -std::int64_t{minutesAhead} * 60;
  }
  return std::int64_t{kernelMinutesWest} * 60;
}

HeldTimes HeldTimesOf(FatKind kind, std::int64_t secondsBehindUtc) {
  if (kind == FatKind::ExFat) return HeldTimes{kFirstReading, kLastExfatReading, false};
  return HeldTimes{kFirstReading + secondsBehindUtc, kLastFatReading + secondsBehindUtc, true};
}

}  // namespace velmaron
