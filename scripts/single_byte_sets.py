#!/usr/bin/env python3
"""Writes src/machine/term/single_byte_sets.cc: for each single-byte character
set a locale of glibc may use, the character each byte 80h-FFh stands for,
as iconv converts it, where a terminal shows it in one cell (wcwidth 1, no
control); 0 where not.
Usage: scripts/single_byte_sets.py > src/machine/term/single_byte_sets.cc"""
import ctypes
import subprocess
import sys

SETS = ["ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
        "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
        "CP1251", "CP1255", "KOI8-R", "KOI8-U", "KOI8-T", "PT154", "RK1048", "TIS-620",
        "GEORGIAN-PS", "ARMSCII-8"]

libc = ctypes.CDLL(None)
libc.setlocale.restype = ctypes.c_char_p
if not libc.setlocale(0, b"C.UTF-8"):  # LC_CTYPE
    sys.exit("single_byte_sets.py: no C.UTF-8 locale")


def shown(byte, name):
    r = subprocess.run(["iconv", "-f", name, "-t", "UTF-32LE"], input=bytes([byte]), capture_output=True)
    if r.returncode != 0 or len(r.stdout) != 4:
        return 0
    cp = int.from_bytes(r.stdout, "little")
    return cp if cp >= 0xA0 and cp <= 0xFFFF and libc.wcwidth(cp) == 1 else 0


def key(name):
    return name.lower().replace("-", "").replace("_", "")


print("// Written by scripts/single_byte_sets.py from iconv: do not edit.")
print('#include "machine/term/single_byte_sets.h"')
print()
print("namespace kd {")
print()
print("// clang-format off")
print("const SingleByteSet kSingleByteSets[] = {")
for name in SETS:
    cps = [shown(b, name) for b in range(0x80, 0x100)]
    print(f'    {{"{key(name)}", "{name}", {{')
    for row in range(0, 128, 8):
        print("        " + " ".join(f"0x{cp:04X}," for cp in cps[row:row + 8]))
    print("    }},")
print("};")
print("// clang-format on")
print()
print("const std::size_t kSingleByteSetCount = sizeof kSingleByteSets / sizeof kSingleByteSets[0];")
print()
print("}  // namespace kd")
