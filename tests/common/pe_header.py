"""The headers of a Windows executable (a PE file), read from its bytes: its sections and
the size of its image in memory. Shared by the executable's tests and the benchmark."""

import collections
import struct

Section = collections.namedtuple("Section", "rva size file_offset file_size")


def _file_header(image):
    """The offset of the file header, just past the "PE\\0\\0" signature."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[:2] != b"MZ" or image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    return pe + 4


def sections(image):
    header = _file_header(image)
    count, optional_header_size = struct.unpack_from("<H12xH", image, header + 2)
    table = header + 20 + optional_header_size
    found = []
    for n in range(count):
        size, rva, file_size, file_offset = struct.unpack_from("<4I", image, table + 40 * n + 8)
        found.append(Section(rva, size, file_offset, file_size))
    return found


def image_size(image):
    """SizeOfImage, at offset 56 of the optional header in PE32 and PE32+ alike: the
    bytes that the loader maps for the program."""
    return struct.unpack_from("<I", image, _file_header(image) + 20 + 56)[0]
