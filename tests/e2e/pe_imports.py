"""The DLLs a Windows executable names for loading: those it imports the usual way
(its import table, as objdump reads it) and those it delay-loads."""

import re
import struct
import subprocess

from pe_header import sections

OBJDUMP = "x86_64-w64-mingw32-objdump"

# A delay-load descriptor: attributes 1 (its addresses are RVAs), the RVAs of the DLL's
# name, of its module handle, of its address table and of its name table, then three
# words that MinGW's dlltool leaves zero. A lookahead, so that no match hides another.
DESCRIPTOR = re.compile(rb"(?=\x01\x00\x00\x00(.{16})\x00{12})", re.S)
DLL_NAME = re.compile(rb"([A-Za-z0-9_.-]+\.(?:dll|drv))\x00", re.I)


def static_imports(path):
    """The DLLs of the import table, which the loader maps before the program starts."""
    headers = subprocess.run([OBJDUMP, "-p", str(path)], capture_output=True, text=True,
                             check=True).stdout
    return [dll.lower() for dll in re.findall(r"DLL Name: (\S+)", headers)]


def delay_loaded(path):
    """The DLLs named by the executable's delay-load descriptors. GNU ld leaves the
    delay-import directory of the header empty, so the descriptors, which dlltool puts
    among the code, are found by their form: four-byte aligned, each address inside a
    section, the first one at a DLL's name."""
    image = open(path, "rb").read()
    image_sections = sections(image)

    def section_of(rva):
        return next((s for s in image_sections if s.rva <= rva < s.rva + s.size), None)

    names = set()
    for section in image_sections:
        data = image[section.file_offset:section.file_offset + section.file_size]
        for match in DESCRIPTOR.finditer(data):
            rvas = struct.unpack("<4I", match.group(1))
            if match.start() % 4 or None in map(section_of, rvas):
                continue
            name_section = section_of(rvas[0])
            name = DLL_NAME.match(image, name_section.file_offset + rvas[0] - name_section.rva)
            if name:
                names.add(name.group(1).decode("ascii").lower())
    return names
