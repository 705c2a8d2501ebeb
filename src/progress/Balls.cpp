#include "progress/Balls.h"

#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "progress/SharedList.h"

#include <limits>

namespace rv {
namespace {

Balls Fallback() {
    Balls list;
    BallInfo owned;
    owned.available = true;
    list.balls.push_back(owned);
    return list;
}

SharedList<Balls>& Instance() {
    static SharedList<Balls> shared(
        Fallback(), "<BALLS> Ball list used before it was loaded; using one default kind");
    return shared;
}

bool ReadBall(JsonReader& in, const nlohmann::json& value, const std::string& at, BallInfo& ball) {
    if (!in.Object(
            value, at,
            {"name", "icon", "price", "hitPower", "mass", "explosive", "available", "selected"})) {
        return false;
    }
    in.String(value, at, "name", ball.name);
    in.String(value, at, "icon", ball.icon);
    in.Int(value, at, "price", 0, std::numeric_limits<int>::max(), ball.price);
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

bool Balls::Parse(std::string fileName, std::string text, Balls& out, std::string& error) {
    JsonFile file;
    if (!file.Parse(std::move(fileName), std::move(text), error)) {
        return false;
    }
    JsonReader in(file);
    const nlohmann::json& root = file.Root();
    Balls parsed;
    if (in.Object(root, "", {"balls"})) {
        if (!root.contains("balls")) {
            in.Fail("", "must have a \"balls\" list");
        }
    }
    if (in.Ok() && in.Array(root.at("balls"), "/balls", 1, std::numeric_limits<size_t>::max())) {
        const nlohmann::json& list = root.at("balls");
        for (size_t i = 0; i < list.size() && in.Ok(); ++i) {
            BallInfo ball;
            if (ReadBall(in, list[i], JsonReader::Child("/balls", i), ball)) {
                parsed.balls.push_back(std::move(ball));
            }
        }
    }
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

}  // namespace rv
