/*
 * Turns the JSON ball list into checked BallInfo records and gives access to the one shared copy.
 * Parse builds a separate list, reading each ball through ReadBall until a problem is recorded,
 * and hands the result over only if none was. LoadAsset feeds it the text of an asset. The shared
 * functions all go through one SharedList, which starts with a fallback of a single owned kind.
 * Model names and enum values are converted through one table.
 */
#include "progress/Balls.h"

#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "progress/SharedList.h"

#include <array>
#include <limits>

namespace rv {
namespace {

// Marks its single kind as owned, so the fallback keeps the same rule Parse enforces for kind 0.
Balls Fallback() {
    Balls list;
    BallInfo owned;
    owned.available = true;
    list.balls.push_back(owned);
    return list;
}

SharedList<Balls>& Instance() {
    // A function-local static is built on the first call, so it does not depend on the
    // initialisation order of globals in other source files.
    static SharedList<Balls> shared(
        Fallback(), "<BALLS> Ball list used before it was loaded; using one default kind");
    return shared;
}

// The order must match the BallModel enumerators, because a name's position is cast to the enum
// and back: "tennis" is at 2, and BallModel::tennis is 2. A new model needs its name at the same
// position here, and the array size raised.
constexpr std::array<std::string_view, 11> kModelNames = {"plain", "classic", "tennis", "soccer",
                                                          "beach", "basket",  "rugby",  "spiky",
                                                          "bomb",  "bowling", "meteor"};

void ReadModel(JsonReader& in, const nlohmann::json& value, const std::string& at,
               BallModel& model) {
    std::string name;
    // Without a "model" key the ball keeps the model it already has, which is plain for a fresh
    // BallInfo.
    if (!in.String(value, at, "model", name) || !value.contains("model")) {
        return;
    }
    if (!BallModelFromName(name, model)) {
        std::string known;
        for (std::string_view n : kModelNames) {
            known += (known.empty() ? "" : ", ") + std::string(n);
        }
        // Quotes at most 40 characters of the unknown name, to keep the message short.
        in.Fail(JsonReader::Child(at, "model"),
                "is not a ball model ('" + name.substr(0, 40) + "'); known: " + known);
    }
}

bool ReadBall(JsonReader& in, const nlohmann::json& value, const std::string& at, BallInfo& ball) {
    if (!in.Object(value, at,
                   {"name", "icon", "model", "price", "hitPower", "mass", "explosive", "available",
                    "selected"})) {
        return false;
    }
    in.String(value, at, "name", ball.name);
    in.String(value, at, "icon", ball.icon);
    ReadModel(in, value, at, ball.model);
    in.Int(value, at, "price", 0, std::numeric_limits<int>::max(), ball.price);
    // The range is tested only if the number was read, so a field of the wrong type does not also
    // get a range message. Zero is refused as well as negative values.
    if (in.Float(value, at, "hitPower", ball.hitPower) && ball.hitPower <= 0.0f) {
        in.Fail(JsonReader::Child(at, "hitPower"), Str("must be above 0, found ", ball.hitPower));
    }
    if (in.Float(value, at, "mass", ball.mass) && ball.mass <= 0.0f) {
        in.Fail(JsonReader::Child(at, "mass"), Str("must be above 0, found ", ball.mass));
    }
    in.Bool(value, at, "explosive", ball.explosive);
    in.Bool(value, at, "available", ball.available);
    in.Bool(value, at, "selected", ball.selected);
    if (in.Ok() && ball.name.empty()) {
        in.Fail(JsonReader::Child(at, "name"), "must not be empty");
    }
    return in.Ok();
}

}  // namespace

std::string_view BallModelName(BallModel model) {
    const auto i = static_cast<size_t>(model);
    // A value outside the table gives "plain". That includes a negative one, which becomes a very
    // large size_t in the cast.
    return i < kModelNames.size() ? kModelNames[i] : "plain";
}

bool BallModelFromName(std::string_view name, BallModel& out) {
    for (size_t i = 0; i < kModelNames.size(); ++i) {
        if (kModelNames[i] == name) {
            out = static_cast<BallModel>(i);
            return true;
        }
    }
    return false;
}

bool Balls::Parse(std::string fileName, std::string text, Balls& out, std::string& error) {
    JsonFile file;
    if (!file.Parse(std::move(fileName), std::move(text), error)) {
        return false;
    }
    // The reader and root both refer to file, so file has to outlive them.
    JsonReader in(file);
    const nlohmann::json& root = file.Root();
    Balls parsed;
    if (in.Object(root, "", {"balls"})) {
        if (!root.contains("balls")) {
            in.Fail("", "must have a \"balls\" list");
        }
    }
    // Ok is tested first because root.at throws when the key is missing. The lower limit of 1
    // refuses an empty list.
    if (in.Ok() && in.Array(root.at("balls"), "/balls", 1, std::numeric_limits<size_t>::max())) {
        const nlohmann::json& list = root.at("balls");
        for (size_t i = 0; i < list.size() && in.Ok(); ++i) {
            BallInfo ball;
            if (ReadBall(in, list[i], JsonReader::Child("/balls", i), ball)) {
                parsed.balls.push_back(std::move(ball));
            }
        }
    }
    // Indexing is valid here: with no problem recorded, the list had at least one ball and each
    // was added.
    if (in.Ok() && !parsed.balls[0].available) {
        in.Fail("/balls/0", "must be available: every player owns kind 0 from the start");
    }
    if (!in.Ok()) {
        error = in.Error();
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool Balls::LoadAsset(std::string_view relative, Balls& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relative, text, error)) {
        return false;
    }
    // The path goes in as the file name, so messages from the parser can say which file they
    // concern.
    return Parse(Assets::Path(relative).string(), std::move(text), out, error);
}

bool Balls::LoadShared(std::string& error) {
    return Instance().Load(error);
}

Balls& Balls::Shared() {
    return Instance().Get();
}

void Balls::SetShared(Balls list) {
    Instance().Set(std::move(list));
}

void Balls::ForgetShared() {
    Instance().Forget();
}

}  // namespace rv
