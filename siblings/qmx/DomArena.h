// The blocks a parse lays a document out in. Blocks that fall free are kept for the next parse, up to a
// bound (platform::kKeptArenaBytes), so a process that parses one document after another takes no
// fresh pages each time; a kept block is handed out again before the heap is asked, and is not counted
// among the heap's live blocks. Safe to call from any thread.
#pragma once

#include <cstddef>

namespace qmx {
namespace arena {

// The head of a block; the block's bytes follow it. The document links its blocks through next.
struct BlockHead {
    BlockHead* next;
    size_t size;  // the bytes after the head
};
static_assert(sizeof(BlockHead) % 16 == 0, "the bytes after the head stay aligned for any field");

// A block of at least size bytes after its head, not zero-filled: a kept one whose size fits, or a new
// one from the heap; null when memory is exhausted.
BlockHead* Take(size_t size) noexcept;
// Keeps the block for reuse, or gives it back to the heap when enough is kept.
void Give(BlockHead* block) noexcept;

}  // namespace arena
}  // namespace qmx
