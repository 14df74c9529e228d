#ifndef TALLIX_COMPONENT_BASE_H_
#define TALLIX_COMPONENT_BASE_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <cstddef>
#include <string>
#include <vector>

#include "tallix/export.h"

namespace tallix {

// The base of components that a host places on a form: each has an owner,
// which destroys the components it owns when it is destroyed itself, and a
// name. How stored properties are assigned is the host's business; after
// assigning them it calls Loaded.
class TALLIX_EXPORT TComponent {
 public:
  // Registers the new component with `AOwner`, which then owns it; null for
  // none.
  explicit TComponent(TComponent* AOwner);
  // Destroys the owned components, last created first, and leaves the owner.
  virtual ~TComponent();

  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  std::size_t ComponentCount() const { return components_.size(); }
  TComponent* Components(std::size_t index) const { return components_.at(index); }

  // Called once after the host has assigned the stored properties.
  virtual void Loaded() {}

 private:
  void RemoveComponent(TComponent* component);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_COMPONENT_BASE_H_
