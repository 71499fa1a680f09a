#pragma once
// A page's messages to the native side and the text sent back to each: calls and channel pulls
// alike travel as one message to the handler with reply, answered with one string.
#include <webkit2/webkit2.h>

#include <string>

#include "desk/glib_ptr.h"

namespace desk::detail {

// The string property `name` of a message object; empty when the message is no object or the
// property no string.
std::string string_property(JSCValue* object, const char* name);

// Where the answer to one page message goes.
class TextReply {
 public:
  virtual ~TextReply() = default;
  virtual void answer(std::string text) = 0;
};

// The page's own reply: the text reaches its script as a string, handed over without a copy. Main
// thread only, answered at most once.
class PageReply final : public TextReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
  void answer(std::string text) override;

 private:
  GLibPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
  GPtr<JSCContext> context_;
};

}  // namespace desk::detail
