// SPDX-License-Identifier: MIT
#include "window/ByteDocument.h"

#include <utility>

namespace {
bool isLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool isTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}
} // namespace

struct ByteDocument::State {
    std::shared_ptr<const TextStore> store;
    std::string text;
    bool edited = false;
    struct Step {
        std::size_t from;
        std::string removed;
        std::size_t insertedSize;
        bool typing;
    };
    std::vector<Step> steps;
    bool mayMerge = false;
    std::vector<std::size_t> starts{0};

    void index() {
        starts.assign(1, 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                starts.push_back(i + 1);
            } else if (text[i] == '\n') {
                starts.push_back(i + 1);
            }
        }
    }
};

ByteDocument::ByteDocument() : state_(std::make_unique<State>()) {}
ByteDocument::~ByteDocument() = default;
ByteDocument::ByteDocument(ByteDocument&&) noexcept = default;
ByteDocument& ByteDocument::operator=(ByteDocument&&) noexcept = default;

std::string_view ByteDocument::text() const {
    return state_->text;
}

void ByteDocument::reset(std::shared_ptr<const TextStore> store, std::size_t size) {
    State fresh;
    fresh.text = store ? store->copy(0, size) : std::string();
    fresh.store = std::move(store);
    fresh.index();
    *state_ = std::move(fresh);
}

bool ByteDocument::extend(std::size_t size) {
    if (state_->edited || !state_->store)
        return false;
    state_->text = state_->store->copy(0, size);
    state_->index();
    return true;
}

bool ByteDocument::edited() const {
    return state_->edited;
}

std::size_t ByteDocument::size() const {
    return state_->text.size();
}

std::size_t ByteDocument::lineCount() const {
    return state_->starts.size();
}

std::size_t ByteDocument::lineStart(std::size_t line) const {
    return state_->starts[line];
}

std::size_t ByteDocument::lineEnd(std::size_t line) const {
    if (line + 1 >= state_->starts.size())
        return state_->text.size();
    std::size_t end = state_->starts[line + 1];
    if (state_->text[end - 1] == '\n')
        --end;
    if (end > state_->starts[line] && state_->text[end - 1] == '\r')
        --end;
    return end;
}

std::size_t ByteDocument::lineOf(std::size_t offset) const {
    std::size_t line = 0;
    while (line + 1 < state_->starts.size() && state_->starts[line + 1] <= offset)
        ++line;
    return line;
}

std::size_t ByteDocument::nextCharacter(std::size_t offset) const {
    const std::string& t = state_->text;
    if (offset >= t.size())
        return t.size();
    const std::size_t line = lineOf(offset);
    std::size_t at = lineStart(line);
    const std::size_t end = lineEnd(line);
    if (offset >= end)
        return line + 1 < lineCount() ? lineStart(line + 1) : t.size();
    while (at <= offset) {
        std::size_t next = at + 1;
        if (isLead(static_cast<unsigned char>(t[at])) && next < end &&
            isTrail(static_cast<unsigned char>(t[next])))
            ++next;
        if (next > offset)
            return next;
        at = next;
    }
    return at;
}

std::size_t ByteDocument::previousCharacter(std::size_t offset) const {
    if (offset == 0)
        return 0;
    const std::size_t line = lineOf(offset - 1);
    const std::size_t start = lineStart(line);
    const std::size_t end = lineEnd(line);
    if (offset > end)
        return end;
    std::size_t at = start;
    std::size_t last = start;
    while (at < offset) {
        last = at;
        at = nextCharacter(at);
    }
    return last;
}

std::string ByteDocument::copy(std::size_t from, std::size_t to) const {
    return state_->text.substr(from, to - from);
}

void ByteDocument::replace(std::size_t from, std::size_t to, std::string_view bytes, bool typing) {
    State& s = *state_;
    std::string removed = s.text.substr(from, to - from);
    std::string changed = s.text;
    changed.replace(from, to - from, bytes);
    bool merged = false;
    if (typing && s.mayMerge && !s.steps.empty() && s.steps.back().typing) {
        State::Step& last = s.steps.back();
        if (removed.empty() && from == last.from + last.insertedSize) {
            last.insertedSize += bytes.size();
            merged = true;
        } else if (bytes.empty() && last.insertedSize == 0 && to == last.from) {
            last.removed.insert(0, removed);
            last.from = from;
            merged = true;
        } else if (bytes.empty() && last.insertedSize == 0 && from == last.from) {
            last.removed.append(removed);
            merged = true;
        }
    }
    if (!merged)
        s.steps.push_back({from, std::move(removed), bytes.size(), typing});
    s.text.swap(changed);
    s.edited = true;
    s.mayMerge = typing;
    s.index();
}

bool ByteDocument::canUndo() const {
    return !state_->steps.empty();
}

ByteDocument::Range ByteDocument::undo() {
    State& s = *state_;
    if (s.steps.empty())
        return {};
    State::Step step = std::move(s.steps.back());
    s.steps.pop_back();
    s.text.replace(step.from, step.insertedSize, step.removed);
    s.mayMerge = false;
    s.index();
    return {step.from, step.from + step.removed.size()};
}

ByteDocument::Snapshot ByteDocument::snapshot(std::size_t from, std::size_t to) const {
    Snapshot shot;
    shot.bytes_ = std::make_shared<const std::string>(state_->text.substr(from, to - from));
    return shot;
}

std::size_t ByteDocument::Snapshot::size() const {
    return bytes_ ? bytes_->size() : 0;
}

std::string ByteDocument::Snapshot::copy() const {
    return bytes_ ? *bytes_ : std::string();
}
