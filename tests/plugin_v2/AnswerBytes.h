// Device answer bytes for the version-2 decoder tests, built field by field (little-endian), and a
// copy of an answer in a block of exactly its size, so that a read past it is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class AnswerBytes {
public:
    AnswerBytes& U8(uint32_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    AnswerBytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    AnswerBytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    AnswerBytes& Raw(const std::vector<uint8_t>& raw) {
        for (const uint8_t b : raw) {
            bytes_.push_back(b);
        }
        return *this;
    }
    AnswerBytes& Pascal(const std::string& text) {
        U8(static_cast<uint32_t>(text.size()));
        for (const char c : text) {
            bytes_.push_back(static_cast<uint8_t>(c));
        }
        return *this;
    }
    AnswerBytes& Coded(const std::string& text, uint16_t code = 17) { return U16(code).Pascal(text); }
    // A u16 count and that many u32 handles from first on.
    AnswerBytes& Handles(uint32_t n, uint32_t first) {
        U16(n);
        for (uint32_t i = 0; i < n; ++i) {
            U32(first + i);
        }
        return *this;
    }
    // The packed date of the protocol: the date word and the time word.
    AnswerBytes& Date(int year, int month, int day, int dayOfWeek, int hour, int minute, int second, int ms) {
        U32(static_cast<uint32_t>(year) << 20 | static_cast<uint32_t>(month) << 16 | static_cast<uint32_t>(day) << 11 |
            static_cast<uint32_t>(dayOfWeek) << 8);
        return U32(static_cast<uint32_t>(hour) << 24 | static_cast<uint32_t>(minute) << 16 |
                   static_cast<uint32_t>(second * 1000 + ms));
    }
    // One attribute {u16 id, u16 length, value}.
    AnswerBytes& Attribute(uint16_t id, const AnswerBytes& value) {
        U16(id).U16(static_cast<uint32_t>(value.size()));
        return Raw(value.bytes());
    }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ExactAnswer {
public:
    explicit ExactAnswer(const AnswerBytes& answer)
        : size_(answer.size()), block_(new uint8_t[size_ == 0 ? 1 : size_]) {
        if (size_ > 0) {
            std::memcpy(block_.get(), answer.bytes().data(), size_);
        }
    }
    const uint8_t* data() const { return block_.get(); }
    uint32_t size() const { return static_cast<uint32_t>(size_); }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> block_;
};
