#ifndef TALLIX_COMPONENT_RULES_FREE_ASIDE_H_
#define TALLIX_COMPONENT_RULES_FREE_ASIDE_H_

#include <cstddef>
#include <memory>
#include <utility>

// Not a rule: how a long text's working memory is given back. The kernel
// takes about 0.1 s a gigabyte to unmap a block, which a cancelled
// calculation would wait for as it unwinds; so a block past kFreeAsideBytes
// is freed on a thread that does nothing else, started when there is one to
// free and gone when none is left, so it cannot outlive the process badly.
// One such thread at a time takes every block: one started while another
// unmaps would wait for it, its stack being mapped under the same lock.
// Where no thread can start, a block is freed at once.
namespace tallix::detail {

// About 6 ms of unmapping; handing a block over costs about a microsecond.
inline constexpr std::size_t kFreeAsideBytes = std::size_t{64} << 20;

// Something whose destruction frees a large block.
struct HeldAside {
  virtual ~HeldAside() = default;
};

// Destroys `held` on the freeing thread, or here if it cannot take it.
void FreeAside(std::unique_ptr<HeldAside> held) noexcept;

// Destroys `held`, which holds `bytes`: past kFreeAsideBytes, aside.
template <typename T>
void FreeAside(T held, std::size_t bytes) noexcept {
  if (bytes <= kFreeAsideBytes) return;
  struct Value final : HeldAside {
    explicit Value(T v) : value(std::move(v)) {}
    T value;
  };
  std::unique_ptr<HeldAside> value;
  try {
    value = std::make_unique<Value>(std::move(held));
  } catch (...) {
    return;  // freed here as `held` goes
  }
  FreeAside(std::move(value));
}

// The allocator of the working text: a block past kFreeAsideBytes is freed
// aside.
template <typename T>
struct AsideAllocator {
  using value_type = T;

  AsideAllocator() = default;
  template <typename U>
  AsideAllocator(const AsideAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n <= kFreeAsideBytes / sizeof(T)) {
      std::allocator<T>{}.deallocate(p, n);
      return;
    }
    struct Block final : HeldAside {
      Block(T* p, std::size_t n) : p(p), n(n) {}
      ~Block() override { std::allocator<T>{}.deallocate(p, n); }
      T* p;
      std::size_t n;
    };
    std::unique_ptr<HeldAside> block;
    try {
      block = std::make_unique<Block>(p, n);
    } catch (...) {
      std::allocator<T>{}.deallocate(p, n);
      return;
    }
    FreeAside(std::move(block));
  }

  template <typename U>
  bool operator==(const AsideAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tallix::detail

#endif  // TALLIX_COMPONENT_RULES_FREE_ASIDE_H_
