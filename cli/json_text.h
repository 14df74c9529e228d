#ifndef TALLIX_CLI_JSON_TEXT_H_
#define TALLIX_CLI_JSON_TEXT_H_

#include <nlohmann/json.hpp>
#include <string_view>

namespace tallix::cli {

// Stores the text `bytes` under `key` in `object` so that no byte is lost and
// no two texts look alike. Valid UTF-8 is stored as it is. Any other text is
// stored with each byte outside valid UTF-8 shown as U+FFFD, and beside it,
// under `key` + "_hex", every byte of the text as two lowercase hexadecimal
// digits; a reader takes the bytes from "_hex" when it is present.
//   "A\xC3\xA9" -> "name":"Aé"
//   "A\xE9"     -> "name":"A\uFFFD","name_hex":"41e9"
void PutText(nlohmann::ordered_json& object, std::string_view key, std::string_view bytes);

}  // namespace tallix::cli

#endif  // TALLIX_CLI_JSON_TEXT_H_
