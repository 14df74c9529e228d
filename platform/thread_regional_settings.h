#ifndef TALLIX_PLATFORM_THREAD_REGIONAL_SETTINGS_H_
#define TALLIX_PLATFORM_THREAD_REGIONAL_SETTINGS_H_

#include "tallix/regional_settings.h"

namespace tallix::detail {

// Makes CurrentRegionalSettings return `settings` on the calling thread while
// it lives, whatever the process-wide ones are; nested overrides restore the
// one before them. Lets one call choose its separators without changing them
// for other threads.
class ThreadRegionalSettings {
 public:
  explicit ThreadRegionalSettings(RegionalSettings settings);
  ~ThreadRegionalSettings();

  ThreadRegionalSettings(const ThreadRegionalSettings&) = delete;
  ThreadRegionalSettings& operator=(const ThreadRegionalSettings&) = delete;

 private:
  RegionalSettings settings_;
  const RegionalSettings* previous_;
};

}  // namespace tallix::detail

#endif  // TALLIX_PLATFORM_THREAD_REGIONAL_SETTINGS_H_
