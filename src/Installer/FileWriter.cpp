/*
 * Writes a byte buffer to a file, by path or by open stream, in a single fwrite.
 */
#include "FileWriter.h"

bool WriteBufferToFile(const char* path, const void* data, int32_t length)
{
    FILE* file = fopen(path, "wb");
    if ( !file )
        return false;
    return WriteAndClose(file, data, length);
}

bool WriteAndClose(FILE* file, const void* data, int32_t length)
{
    const size_t count = static_cast<size_t>(length);
    const bool written = fwrite(data, 1, count, file) == count;
    // Closed even after a short write, so the stream is released either way.
    const bool closed = fclose(file) == 0;
    return written && closed;
}
