/*
 * Names, writes, reads and prunes the disk files that hold baked tile layers. BakeKey folds the
 * build input and settings into one number, which becomes the file name and is also stored inside
 * the file. WriteBake and ReadBake must agree on one byte layout: magic, key, origin, tile counts,
 * layer count, then a length and bytes per layer, and last a checksum of all that comes before it.
 * ReadBake leaves the modification time alone; TouchBake refreshes it, and PruneBakes decides by
 * it.
 */
#include "platform/navigation/detail/BakeCache.h"

#include <DetourTileCacheBuilder.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace rv::detail {
namespace {

// Bumped whenever the file layout or what a bake depends on changes.
constexpr char kMagic[8] = {'R', 'V', 'N', 'A', 'V', 'B', 'K', '1'};
// Far above any arena's layers; a bigger file is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// FNV-1a, 64 bits: cheap, and a changed byte anywhere changes it.
class Hash {
public:
    // Continues from the current state, so hashing two runs one after the other equals hashing
    // them joined; the order of calls is part of the result.
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ = (h_ ^ p[i]) * 1099511628211ull;
        }
    }
    // Hashes the object's raw bytes, so T must have no padding: stray padding bytes would give
    // equal values different hashes.
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    template <typename T>
    void Array(const std::vector<T>& v) {
        // The count goes in first to mark where an array ends. Without it, {1, 2} followed by {3}
        // would hash the same as {1} followed by {2, 3}.
        Value(static_cast<uint64_t>(v.size()));
        Bytes(v.data(), v.size() * sizeof(T));
    }
    [[nodiscard]] uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// Native byte order: the files never leave the device that wrote them.
class Writer {
public:
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        out.insert(out.end(), p, p + size);
    }
    std::vector<unsigned char> out;
};

class Reader {
public:
    // Keeps a reference to `in`, which must outlive the reader. `end` may lie before the end of
    // the buffer; ReadBake uses that to keep the checksum out of reach.
    explicit Reader(const std::vector<unsigned char>& in, size_t end) : in_(in), end_(end) {}
    template <typename T>
    bool Value(T& v) {
        // pos_ never passes end_, so this subtraction cannot wrap, whereas adding a huge size to
        // pos_ could.
        if (end_ - pos_ < sizeof v) {
            return false;
        }
        // Copied rather than cast, because a value that follows a layer of odd length is not
        // aligned.
        std::memcpy(&v, in_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return true;
    }
    // The size is checked before the vector grows, so a wrong length in the file fails here
    // instead of asking for a huge allocation.
    bool Bytes(std::vector<unsigned char>& v, size_t size) {
        if (end_ - pos_ < size) {
            return false;
        }
        v.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                 in_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
        pos_ += size;
        return true;
    }
    [[nodiscard]] bool AtEnd() const { return pos_ == end_; }

private:
    const std::vector<unsigned char>& in_;
    size_t end_;
    size_t pos_ = 0;
};

// "<16 hex digits>.nav", or with ".tmp<pid>" after it for a write under way.
bool IsBakeName(const std::string& name, bool& temporary) {
    constexpr size_t kStem = 16;
    if (name.size() < kStem + 4 || name.compare(kStem, 4, ".nav") != 0) {
        return false;
    }
    for (size_t i = 0; i < kStem; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    // For "0123456789abcdef.nav.tmp42" the rest is ".tmp42", which passes as a temporary; a bare
    // ".tmp" without digits is refused.
    const std::string rest = name.substr(kStem + 4);
    temporary = !rest.empty();
    if (!temporary) {
        return true;
    }
    return rest.size() > 4 && rest.compare(0, 4, ".tmp") == 0 &&
           rest.find_first_not_of("0123456789", 4) == std::string::npos;
}

uint64_t Checksum(const unsigned char* data, size_t size) {
    Hash h;
    h.Bytes(data, size);
    return h.value();
}

}  // namespace

// The order of these calls is part of the key. buildThreads, maxObstacles, maxAgents and
// searchExtents are not hashed, so changing them finds the same file; a new setting that shapes
// the layers has to be added here.
uint64_t BakeKey(const NavMeshBuildInput& input, const NavMeshSettings& s) {
    Hash h;
    h.Bytes(kMagic, sizeof kMagic);
    h.Value(static_cast<int>(DT_TILECACHE_VERSION));
    h.Value(s.agentRadius);
    h.Value(s.agentHeight);
    h.Value(s.agentMaxClimb);
    h.Value(s.agentMaxSlope);
    h.Value(s.cellSize);
    h.Value(s.cellHeight);
    h.Value(s.tileSize);
    h.Array(input.vertices);
    h.Array(input.indices);
    h.Array(input.areas);
    h.Array(input.solidBoxes);
    return h.value();
}

std::filesystem::path BakeFile(const std::filesystem::path& folder, uint64_t key) {
    char name[32];
    // Padded to 16 lowercase digits because IsBakeName demands exactly that; a shorter name would
    // never be pruned.
    std::snprintf(name, sizeof name, "%016llx.nav", static_cast<unsigned long long>(key));
    return folder / name;
}

// Checks run from cheap to detailed: size, magic, checksum, then the fields. `out` is filled along
// the way, so on Damaged it may hold part of a mesh and must not be used.
BakeRead ReadBake(const std::filesystem::path& file, uint64_t key, BakedMesh& out,
                  std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return BakeRead::Missing;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        why = ec ? "its size cannot be read" : "it is far too big";
        return BakeRead::Damaged;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        why = "it cannot be read";
        return BakeRead::Damaged;
    }
    uint64_t sum = 0;
    // The minimum of 16 bytes, 8 of magic and 8 of checksum, also keeps the subtraction for `body`
    // below from wrapping.
    if (bytes.size() < sizeof kMagic + sizeof sum ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "it is not a baked mesh";
        return BakeRead::Damaged;
    }
    const size_t body = bytes.size() - sizeof sum;
    std::memcpy(&sum, bytes.data() + body, sizeof sum);
    if (sum != Checksum(bytes.data(), body)) {
        why = "its checksum does not match";
        return BakeRead::Damaged;
    }
    Reader r(bytes, body);
    std::vector<unsigned char> magic;
    uint64_t fileKey = 0;
    uint32_t count = 0;
    if (!r.Bytes(magic, sizeof kMagic) || !r.Value(fileKey) || !r.Value(out.origin) ||
        !r.Value(out.tilesX) || !r.Value(out.tilesZ) || !r.Value(count)) {
        why = "its header is cut short";
        return BakeRead::Damaged;
    }
    // Catches an intact file that sits under another key's name, for example after being copied or
    // renamed; the checksum alone would accept it.
    if (fileKey != key) {
        why = "it was baked from other geometry";
        return BakeRead::Damaged;
    }
    out.layers.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t layerSize = 0;
        std::vector<unsigned char> layer;
        if (!r.Value(layerSize) || !r.Bytes(layer, layerSize)) {
            why = "its layers are cut short";
            return BakeRead::Damaged;
        }
        out.layers.push_back(std::move(layer));
    }
    if (!r.AtEnd()) {
        why = "it has bytes after its layers";
        return BakeRead::Damaged;
    }
    return BakeRead::Loaded;
}

bool WriteBake(const std::filesystem::path& file, uint64_t key, const BakedMesh& baked,
               std::string& why) {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Value(key);
    w.Value(baked.origin);
    w.Value(baked.tilesX);
    w.Value(baked.tilesZ);
    w.Value(static_cast<uint32_t>(baked.layers.size()));
    for (const std::vector<unsigned char>& layer : baked.layers) {
        w.Value(static_cast<uint32_t>(layer.size()));
        w.Bytes(layer.data(), layer.size());
    }
    // The checksum is computed before Value appends it, so it covers everything from the magic to
    // the last layer but not itself, matching `body` in ReadBake.
    w.Value(Checksum(w.out.data(), w.out.size()));

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        why = "the folder cannot be made: " + ec.message();
        return false;
    }
    // A name of this process's own, so two runs sharing a folder never mix bytes.
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.out.data()),
                  static_cast<std::streamsize>(w.out.size()));
        // Closing flushes the buffer, so a late failure such as a full disk shows in the stream
        // state before the rename can put the file in place.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            why = "the file cannot be written";
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        why = "the file cannot be put in place";
        return false;
    }
    return true;
}

void TouchBake(const std::filesystem::path& file) {
    std::error_code ec;  // a read-only folder keeps its times; pruning then goes by the write
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
}

int PruneBakes(const std::filesystem::path& folder, const std::filesystem::path& inUse,
               const BakePruning& pruning) {
    namespace fs = std::filesystem;
    struct Found {
        fs::path path;
        fs::file_time_type used;
    };
    std::vector<Found> kept;
    std::vector<fs::path> gone;
    std::error_code ec;
    // Files are sorted into kept and gone first and removed after the loop, so the folder does not
    // change under the iterator.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        bool temporary = false;
        std::error_code fileEc;
        if (!IsBakeName(it->path().filename().string(), temporary) ||
            !it->is_regular_file(fileEc) || fs::equivalent(it->path(), inUse, fileEc)) {
            continue;
        }
        const fs::file_time_type used = it->last_write_time(fileEc);
        // A file used this recently is skipped altogether, so it does not count towards `keep`
        // either. This comes before the temporary check, which protects a write still under way in
        // another run.
        if (fileEc || pruning.now - used < pruning.busy) {
            continue;
        }
        if (temporary || pruning.now - used > pruning.maxAge) {
            gone.push_back(it->path());
        } else {
            kept.push_back({it->path(), used});
        }
    }
    // The file in use counts towards those kept.
    const size_t room = static_cast<size_t>(std::max(0, pruning.keep - 1));
    // With keep 64 the room is 63; if 70 files are kept, the sort puts the latest used first and
    // entries 63 to 69 go. A keep of 1 or less leaves no room beyond the file in use.
    if (kept.size() > room) {
        std::sort(kept.begin(), kept.end(),
                  [](const Found& a, const Found& b) { return a.used > b.used; });
        for (size_t i = room; i < kept.size(); ++i) {
            gone.push_back(kept[i].path);
        }
    }
    int removed = 0;
    for (const fs::path& file : gone) {
        std::error_code fileEc;
        // A file that another run has already removed returns false and is not counted.
        removed += fs::remove(file, fileEc) ? 1 : 0;
    }
    return removed;
}

}  // namespace rv::detail
