#pragma once

class QPlainTextEdit;

namespace quorvel {

// A memo has no maximum length of its own: text typed or pasted beyond
// `maxChars` is cut off at once, the cursor kept where it was.
void limitLength(QPlainTextEdit* memo, int maxChars);

} // namespace quorvel
