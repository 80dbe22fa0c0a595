// SPDX-License-Identifier: MIT
#pragma once
// Memory taken straight from the system and given back to it as soon as it is freed (the
// allocator would keep large freed blocks for later). Pages cost memory only once written, so
// a mapping may be sized for the most it will ever need.

#include <cstddef>
#include <new>
#include <utility>

class PageMapping {
public:
    PageMapping() = default;
    // Throws std::bad_alloc when the system refuses.
    explicit PageMapping(std::size_t bytes);
    ~PageMapping();
    PageMapping(PageMapping&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    PageMapping& operator=(PageMapping&& other) noexcept {
        PageMapping gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// A fixed number of slots in one mapping: elements never move, so one thread may read the
// elements it knows of while another adds elements after them.
template <typename T> class MappedArray {
public:
    explicit MappedArray(std::size_t capacity)
        : storage_(capacity * sizeof(T)), capacity_(capacity) {}
    ~MappedArray() {
        while (size_ > 0)
            pop_back();
    }
    MappedArray(const MappedArray&) = delete;
    MappedArray& operator=(const MappedArray&) = delete;

    // Throws std::bad_alloc when full, and whatever constructing T throws.
    template <typename... Args> T& emplace_back(Args&&... args) {
        if (size_ == capacity_)
            throw std::bad_alloc();
        T* const element = ::new (slot(size_)) T(std::forward<Args>(args)...);
        ++size_;
        return *element;
    }
    void pop_back() noexcept { std::launder(slot(--size_))->~T(); }

    // Reads no count: safe for an element another thread added before both met.
    const T& operator[](std::size_t index) const { return *std::launder(slot(index)); }
    T& operator[](std::size_t index) { return *std::launder(slot(index)); }
    std::size_t size() const { return size_; }

private:
    T* slot(std::size_t index) const { return static_cast<T*>(storage_.data()) + index; }

    PageMapping storage_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};
