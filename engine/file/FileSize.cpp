/*
 * Measures an open file by seeking to its end and back, which moves the stream's position, so call
 * it before reading; a size of 4294967296 is already refused by QueryFileSize32.
 */
#include "engine/file/FileSize.h"

#include <limits>

namespace Orvin::File {

long long QueryFileSize(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    const long long size = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) return -1;
    return size;
}

bool QueryFileSize32(std::FILE* file, std::uint32_t& size) {
    const long long end = QueryFileSize(file);
    if (end < 0 || static_cast<unsigned long long>(end) > std::numeric_limits<std::uint32_t>::max()) return false;
    size = static_cast<std::uint32_t>(end);
    return true;
}

}  // namespace Orvin::File
