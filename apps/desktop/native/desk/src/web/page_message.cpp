/*
 * Reads string properties of page messages byte for byte, and answers a message with a script
 * string made over the answer's own std::string buffer.
 */
#include "web/page_message.h"

#include <memory>

namespace desk::detail {

std::string string_property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object)) return {};
  GPtr<JSCValue> value = adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  // As bytes, whole: a C string would end at the first NUL.
  GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string(data, size) : std::string();
}

// Both the reply and the context take a reference of their own, so the answer may come after the
// message handler has returned.
PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}

void PageReply::answer(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const void* data = owned->data();
  size_t size = owned->size();
  // The GBytes takes over the heap string and frees it through the free function when its last
  // reference goes, so the bytes stay valid while JavaScriptCore uses them.
  GBytesPtr bytes(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, owned.release()));
  GPtr<JSCValue> value = adopt(jsc_value_new_string_from_bytes(context_.get(), bytes.get()));
  webkit_script_message_reply_return_value(reply_.get(), value.get());
}

}  // namespace desk::detail
