#ifndef VELMORA_FILEWRITER_H
#define VELMORA_FILEWRITER_H

#include <cstdint>
#include <cstdio>

// Creates the file or replaces its content with the given bytes, untranslated, in one
// write. True only when the file was opened and every byte was written and closed;
// errno then tells why not.
bool WriteBufferToFile(const char* path, const void* data, int32_t length);

// Writes the bytes to an open stream in one write and closes it, whatever happened.
// True only when every byte was written and the close succeeded.
bool WriteAndClose(FILE* file, const void* data, int32_t length);

#endif
