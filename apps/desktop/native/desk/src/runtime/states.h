#pragma once
// Managed state by type, as the builder collects it and the running application keeps it. The first
// registration of a type stays for the life of the application: a reference handed out by state()
// never dangles, and a registration made before the application runs is not replaced later.
#include <map>
#include <memory>
#include <shared_mutex>
#include <typeindex>

namespace desk::detail {

class StateMap {
 public:
  StateMap() = default;
  // Moves the states only; done before any other thread can see either map.
  StateMap(StateMap&& other) noexcept : states_(std::move(other.states_)) {}
  StateMap& operator=(StateMap&& other) noexcept {
    states_ = std::move(other.states_);
    return *this;
  }

  // False, and the state already there stays, when the type is registered.
  bool add(std::type_index type, std::shared_ptr<void> value) {
    std::unique_lock lock(mutex_);
    return states_.emplace(type, std::move(value)).second;
  }
  void* find(std::type_index type) const {
    std::shared_lock lock(mutex_);
    auto it = states_.find(type);
    return it == states_.end() ? nullptr : it->second.get();
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace desk::detail
