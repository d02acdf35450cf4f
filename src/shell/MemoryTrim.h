#pragma once

namespace quorvel {

// Hands freed heap pages back to the system and lets other threads run.
void trimMemory();

} // namespace quorvel
