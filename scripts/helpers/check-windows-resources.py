#!/usr/bin/env python3
"""Checks velmaron.exe's version resource and application manifest.

  check-windows-resources.py VERSION MANIFEST.xml VERSIONINFO.bin [PROBE.txt]

MANIFEST.xml and VERSIONINFO.bin are the raw resources (wrestool --raw);
PROBE.txt, when given, is what tests/win32/resource_probe.exe printed under
Wine, that is what the Windows API reads from the same file.
"""
import struct
import sys
import xml.etree.ElementTree as ET

SUPPORTED_OS = {  # Windows 7, 8, 8.1, 10 and 11
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

problems = []


def expect(condition, message):
    if not condition:
        problems.append(message)


def check_manifest(path, version):
    root = ET.parse(path).getroot()
    expect(root.tag == ASM_V1 + "assembly", f"manifest root is {root.tag}")
    identity = root.find(ASM_V1 + "assemblyIdentity")
    expect(identity is not None and identity.get("version") == version + ".0",
           f"assemblyIdentity version is not {version}.0")
    levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
    expect(len(levels) == 1 and levels[0].get("level") == "asInvoker"
           and levels[0].get("uiAccess", "false") == "false",
           "requestedExecutionLevel is not a single asInvoker without uiAccess")
    found = {os.get("Id", "").lower() for os in root.iter(COMPAT + "supportedOS")}
    expect(found == SUPPORTED_OS, f"supportedOS {sorted(found)} is not Windows 7 to 11")
    aware = [node.text for node in root.iter(WINDOWS_SETTINGS_2016 + "longPathAware")]
    expect(aware == ["true"], f"longPathAware is {aware}, not a single true")


def parse_block(data, offset):
    """One VS_VERSIONINFO node: (key, value bytes, is_text, children)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if is_text else value_length
    value = data[position:position + value_size]
    position = (position + value_size + 3) & ~3
    children = []
    while position < end:
        child = parse_block(data, position)
        children.append(child[:4])
        position = (position + child[4] + 3) & ~3
    return key, value, is_text, children, length


def check_version_info(path, version):
    data = open(path, "rb").read()
    key, fixed, _, children, _ = parse_block(data, 0)
    expect(key == "VS_VERSION_INFO", f"version resource starts with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    expect(signature == 0xFEEF04BD, "no VS_FIXEDFILEINFO")
    numbers = tuple(int(part) for part in version.split(".")) + (0,)
    packed = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    expect((file_ms, file_ls) == packed, "fixed FileVersion is not " + version)
    expect((product_ms, product_ls) == packed, "fixed ProductVersion is not " + version)
    strings = {}
    for child_key, _, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    wanted = {"FileVersion": version, "ProductVersion": version, "ProductName": "velmaron",
              "OriginalFilename": "velmaron.exe"}
    for name, value in wanted.items():
        expect(strings.get(name) == value, f"{name} is {strings.get(name)!r}, not {value!r}")
    expect(strings.get("FileDescription", "").strip() != "", "no FileDescription")
    expect("The velmaron authors" in strings.get("LegalCopyright", ""), "LegalCopyright names nobody")
    return strings


def check_probe(path, version, strings):
    seen = {}
    oses = set()
    for line in open(path, encoding="utf-8"):
        name, _, value = line.rstrip("\r\n").partition("=")
        if name == "supportedOS":
            oses.add(value.lower())
        else:
            seen[name] = value
    expect(seen.get("fixed.FileVersion") == version + ".0", f"Windows reads FileVersion {seen.get('fixed.FileVersion')}")
    for name in ("FileDescription", "FileVersion", "ProductName", "ProductVersion", "LegalCopyright"):
        expect(seen.get(name) == strings.get(name), f"Windows reads {name} as {seen.get(name)!r}")
    expect(seen.get("manifest") == "accepted", f"Windows does not accept the manifest: {seen.get('manifest')}")
    expect(seen.get("run_level", "").startswith("1 "), f"Windows reads run level {seen.get('run_level')} (1 is asInvoker)")
    expect(oses == SUPPORTED_OS, f"Windows reads supportedOS {sorted(oses)}")


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    version, manifest, version_info = sys.argv[1:4]
    check_manifest(manifest, version)
    strings = check_version_info(version_info, version)
    if len(sys.argv) == 5:
        check_probe(sys.argv[4], version, strings)
    for problem in problems:
        print("check-windows-resources:", problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
