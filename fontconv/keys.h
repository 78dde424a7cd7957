// SPDX-License-Identifier: GPL-3.0-or-later
// Where the answers to the overwrite question come from.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace q19::fontconv {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key; empty at the end of input.
  virtual std::optional<char> NextKey() = 0;
  // A question runs between these two: a terminal stays in its key mode all that time.
  virtual void BeginQuestion() {}
  virtual void EndQuestion() {}
};

// Holds a key source's question open for as long as it lives.
class QuestionScope {
 public:
  explicit QuestionScope(KeySource& keys) : keys_(keys) { keys_.BeginQuestion(); }
  QuestionScope(const QuestionScope&) = delete;
  QuestionScope& operator=(const QuestionScope&) = delete;
  ~QuestionScope() { keys_.EndQuestion(); }

 private:
  KeySource& keys_;
};

// Keys given in advance (tests).
class ScriptedKeys final : public KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  std::optional<char> NextKey() override;

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

// Standard input: single keys without echo from a terminal, characters from a pipe or file.
std::unique_ptr<KeySource> StandardInputKeys();

}  // namespace q19::fontconv
