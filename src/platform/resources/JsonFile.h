// An authored JSON file, parsed, that can say where any of its values sits.
// Every message names the file, then line:column (1-based, columns in bytes),
// so a content error points straight at the place to fix.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rv {

// NOLINTNEXTLINE(bugprone-exception-escape): the json destructor may allocate while it unwinds.
class JsonFile {
public:
    // Deeper nesting is refused: none of our files needs more than a few levels.
    static constexpr int kMaxDepth = 64;

    // Parses text read from the file called name. On a syntax error or a
    // nesting deeper than kMaxDepth returns false with
    // error = "name:line:column: problem".
    [[nodiscard]] bool Parse(std::string name, std::string text, std::string& error);
    // Reads the asset (see Assets) and parses it.
    [[nodiscard]] bool LoadAsset(std::string_view relative, std::string& error);

    [[nodiscard]] const nlohmann::json& Root() const { return root_; }
    [[nodiscard]] const std::string& Name() const { return name_; }
    // "name:line:column" of the value at a JSON pointer ("" is the whole
    // document, "/balls/2/price" a field). A pointer that does not resolve
    // gives the position of its deepest part that does.
    [[nodiscard]] std::string Where(std::string_view pointer) const;
    // "name:line:column" of a byte offset into the text.
    [[nodiscard]] std::string WhereOffset(size_t offset) const;

private:
    std::string name_;
    std::string text_;
    nlohmann::json root_;
};

}  // namespace rv
