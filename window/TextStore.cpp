// SPDX-License-Identifier: MIT
#include "window/TextStore.h"

#include <algorithm>
#include <new>
#include <vector>

struct TextStore::Blocks {
    std::string bytes;
};

struct TextStore::Starts {
    std::vector<std::size_t> lines{0};
};

TextStore::TextStore() : blocks_(std::make_unique<Blocks>()), starts_(std::make_unique<Starts>()) {}

TextStore::~TextStore() = default;

void TextStore::append(std::string_view bytes) {
    if (bytes.size() > MaxBytes - blocks_->bytes.size())
        throw std::bad_alloc();
    std::string grown = blocks_->bytes;
    std::vector<std::size_t> lines = starts_->lines;
    const std::size_t base = grown.size();
    grown.append(bytes);
    for (std::size_t i = base; i < grown.size(); ++i) {
        if (grown[i] == '\n') {
            if (i > 0 && grown[i - 1] == '\r')
                lines.back() = i + 1;
            else
                lines.push_back(i + 1);
        } else if (grown[i] == '\r') {
            lines.push_back(i + 1);
        }
    }
    blocks_->bytes.swap(grown);
    starts_->lines.swap(lines);
}

std::size_t TextStore::size() const {
    return blocks_->bytes.size();
}

std::size_t TextStore::lineCount() const {
    return starts_->lines.size();
}

std::size_t TextStore::lineStart(std::size_t line) const {
    return starts_->lines[line];
}

std::size_t TextStore::lineOf(std::size_t offset) const {
    const auto& lines = starts_->lines;
    return static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), offset) -
                                    lines.begin()) -
           1;
}

char TextStore::at(std::size_t offset) const {
    return blocks_->bytes[offset];
}

std::string TextStore::copy(std::size_t from, std::size_t to) const {
    return blocks_->bytes.substr(from, to - from);
}

std::string_view TextStore::span(std::size_t from, std::size_t to) const {
    return std::string_view(blocks_->bytes).substr(from, to - from);
}
