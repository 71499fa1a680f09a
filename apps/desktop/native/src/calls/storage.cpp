/*
 * Resolves the storage check with the app's page-data folder, found from its identifier, and any
 * write error there.
 */
#include "calls/storage.h"

#include "desk/storage.h"

namespace vorn {

void storage_check_call(desk::AppHandle& app, desk::Invoke& call) {
  std::string folder = desk::website_data_dir(app.context().config.identifier);
  auto error = desk::storage_write_error(folder);
  desk::Json result = desk::Json::object();
  result["folder"] = folder;
  // A missing error becomes JSON null, so the "error" key is always present.
  result["error"] = error ? desk::Json(*error) : desk::Json(nullptr);
  call.resolver().resolve(result);
}

}  // namespace vorn
