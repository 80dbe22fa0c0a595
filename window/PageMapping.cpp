// SPDX-License-Identifier: MIT
#include "window/PageMapping.h"

#include <sys/mman.h>

PageMapping::PageMapping(std::size_t bytes) {
    // mmap refuses a length of zero, so an empty mapping keeps a null pointer and zero size, which
    // the destructor takes as nothing to unmap.
    if (bytes == 0)
        return;
    void* const mapped =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    data_ = mapped;
    size_ = bytes;
}

PageMapping::~PageMapping() {
    if (data_ != nullptr)
        ::munmap(data_, size_);
}
