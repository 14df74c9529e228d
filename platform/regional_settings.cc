#include "tallix/regional_settings.h"

#include <atomic>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <langinfo.h>
#include <locale.h>
#define TALLIX_HAVE_NEWLOCALE 1
#endif

namespace tallix {
namespace {

// A separator must be exactly one byte; anything else takes the default.
char SingleByteOr(const char* text, char fallback) {
  if (text == nullptr || std::strlen(text) != 1) return fallback;
  return text[0];
}

struct Store {
  std::atomic<char> decimal;
  std::atomic<char> thousands;
  explicit Store(RegionalSettings s)
      : decimal(s.decimal_separator), thousands(s.thousands_separator) {}
};

Store& TheStore() {
  static Store store(UserRegionalSettings());
  return store;
}

// The innermost ThreadRegionalSettings of this thread, if any.
thread_local const RegionalSettings* thread_settings = nullptr;

}  // namespace

ThreadRegionalSettings::ThreadRegionalSettings(RegionalSettings settings)
    : settings_(settings), previous_(thread_settings) {
  thread_settings = &settings_;
}

ThreadRegionalSettings::~ThreadRegionalSettings() { thread_settings = previous_; }

RegionalSettings UserRegionalSettings() {
  RegionalSettings settings;
#ifdef TALLIX_HAVE_NEWLOCALE
  // A private locale object from the environment: the process locale (which
  // a host may rely on) is never changed.
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user != static_cast<locale_t>(0)) {
    settings.decimal_separator = SingleByteOr(nl_langinfo_l(RADIXCHAR, user), '.');
    settings.thousands_separator = SingleByteOr(nl_langinfo_l(THOUSEP, user), ',');
    freelocale(user);
  }
#endif
  return settings;
}

RegionalSettings CurrentRegionalSettings() {
  if (thread_settings != nullptr) return *thread_settings;
  Store& store = TheStore();
  return RegionalSettings{store.decimal.load(std::memory_order_relaxed),
                          store.thousands.load(std::memory_order_relaxed)};
}

void SetRegionalSettings(RegionalSettings settings) {
  Store& store = TheStore();
  store.decimal.store(settings.decimal_separator, std::memory_order_relaxed);
  store.thousands.store(settings.thousands_separator, std::memory_order_relaxed);
}

}  // namespace tallix
