// Small helpers the desk utilities share.
#pragma once

namespace orx {

// Sets a busy flag for as long as it lives and then gives it back the value
// it had, so a utility opened inside another does not clear the outer one's
// flag when it closes.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = before_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool before_ = false;
};

}  // namespace orx
