// Reads an executable's version resource and manifest the way Windows does
// (GetFileVersionInfo, CreateActCtx) and prints what it finds, one
// "name=value" per line, for scripts/helpers/check-windows-resources.sh.
//
//   resource_probe.exe <path of an .exe>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// WideCharToMultiByte with length -1 counts the terminating NUL, so the string is sized one less.
// A failed conversion (size 0) yields an empty string.
std::string utf8(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void print_version(const wchar_t* path) {
  DWORD ignored = 0;
  // Only the returned size is used; 0 means the file has no version resource, or it cannot be
  // read.
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) {
    std::printf("version=none (error %lu)\n", GetLastError());
    return;
  }
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(path, 0, size, data.data())) {
    std::printf("version=unreadable (error %lu)\n", GetLastError());
    return;
  }
  void* value = nullptr;
  UINT length = 0;
  // The root query "\\" gives the fixed VS_FIXEDFILEINFO block. The length check makes sure that a
  // short block is not read past its end.
  if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    auto four = [](DWORD high, DWORD low) {
      return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
             std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    std::printf("fixed.FileVersion=%s\n", four(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
    std::printf("fixed.ProductVersion=%s\n",
                four(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    std::printf("fixed.FileType=%lu\n", fixed->dwFileType);
  }
  // The strings live under the first language and code page the resource lists.
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    std::printf("translation=none\n");
    return;
  }
  // The Translation value is a list of language and code-page WORD pairs. Length 4 guarantees the
  // first pair, and only that pair is used.
  auto* translation = static_cast<WORD*>(value);
  wchar_t block[64];
  // %04x writes lowercase hex, so the pair 0x0409 and 0x04B0 gives the block
  // "\StringFileInfo\040904b0\".
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  std::printf("translation=%04x%04x\n", translation[0], translation[1]);
  // A name the resource lacks prints no line at all.
  for (const wchar_t* name : {L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion",
                              L"LegalCopyright", L"OriginalFilename"}) {
    std::wstring query = std::wstring(block) + name;
    if (VerQueryValueW(data.data(), query.c_str(), &value, &length) && length > 0)
      std::printf("%s=%s\n", utf8(name).c_str(), utf8(static_cast<wchar_t*>(value)).c_str());
  }
}

// This uses the manifest resource that process creation reads. A manifest that the
// activation-context loader refuses shows up as "rejected" together with its error code.
void print_manifest(const wchar_t* path) {
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path;
  request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  HANDLE context = CreateActCtxW(&request);
  if (context == INVALID_HANDLE_VALUE) {
    std::printf("manifest=rejected (error %lu)\n", GetLastError());
    return;
  }
  std::printf("manifest=accepted\n");
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level{};
  SIZE_T written = 0;
  // When this query fails, no run_level line is printed.
  if (QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &run_level, sizeof run_level,
                   &written))
    std::printf("run_level=%d ui_access=%lu\n", static_cast<int>(run_level.RunLevel), run_level.UiAccess);
  // Later SDKs added a 64-bit MaxVersionTested to each element: 20-byte
  // elements after the count, or 32-byte ones from offset 8. The layout
  // whose every element has a known type is the one this system wrote.
  std::vector<unsigned char> answer(4096);
  if (!QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, answer.data(),
                    answer.size(), &written) ||
      written < sizeof(DWORD)) {
    std::printf("compatibility=unavailable (error %lu)\n", GetLastError());
  } else {
    DWORD count = 0;
    // memcpy reads the count without assuming that the buffer is aligned for a DWORD.
    memcpy(&count, answer.data(), sizeof count);
    for (auto [first, stride] : {std::pair<SIZE_T, SIZE_T>{4, 20}, {8, 32}}) {
      // Example: with count 2 the 20-byte layout needs 4 + 40 = 44 bytes within written. A layout
      // that would read past written is skipped.
      if (first + count * stride > written) continue;
      std::vector<std::pair<GUID, DWORD>> elements;
      for (DWORD i = 0; i < count; ++i) {
        std::pair<GUID, DWORD> element;
        memcpy(&element.first, answer.data() + first + i * stride, sizeof(GUID));
        // The type DWORD follows the 16-byte GUID within each element.
        memcpy(&element.second, answer.data() + first + i * stride + sizeof(GUID), sizeof(DWORD));
        // An unknown type stops the loop early, so the element count check below rejects this
        // layout.
        if (element.second != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS &&
            element.second != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_MITIGATION)
          break;
        elements.push_back(element);
      }
      if (elements.size() != count) continue;
      for (auto& [id, type] : elements) {
        wchar_t text[64];
        // Mitigation elements only help to identify the layout; only OS elements are printed.
        // StringFromGUID2 needs 39 characters, so 64 is enough.
        if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS && StringFromGUID2(id, text, 64))
          std::printf("supportedOS=%s\n", utf8(text).c_str());
      }
      // The first layout that passes is used. When neither passes, no supportedOS lines appear.
      break;
    }
  }
  // Only a context that was created reaches this point; the rejected path returns before it.
  ReleaseActCtx(context);
}

}  // namespace

// Wide argv passes the path to the W functions without a code-page conversion. Exit code 2 means a
// usage error. Otherwise the exit code is 0 even when a query fails, since each outcome is
// reported as a line of output.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resource_probe <exe>\n");
    return 2;
  }
  print_version(argv[1]);
  print_manifest(argv[1]);
  return 0;
}
