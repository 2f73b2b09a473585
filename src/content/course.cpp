/*
 * Turns course and road JSON text into checked Course and RoadKinds values, or into a single
 * message naming the file, the element and the field at fault. The load functions read a file and
 * pass its text to the public parse functions, which call the internal parsers and catch the
 * Invalid those throw at the first failed check. A Where travels along the whole way, so that a
 * check deep inside an element can still say where it stands. The fields of course objects are
 * checked against a table with a row for each kind. Rules that involve several objects run after
 * the whole list has been read.
 */
#include "content/course.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/data_root.hpp"
#include "platform/runtime/files.hpp"
#include "platform/runtime/json_checks.hpp"
#include "platform/runtime/log.hpp"

namespace vr::content {
namespace {

using json = nlohmann::json;

// Indexed by the value of CourseKind, and choice() casts the found index back to the enum, so the
// order here must follow the enum's. The strings are also what a file writes under "kind". A name
// left out would still compile, leaving an empty entry at the end.
constexpr std::array<std::string_view, kCourseKindCount> kKindNames = {
    "obstacle", "ramp",    "coin",            "magnet",  "clock",      "bomb",  "hurdle",
    "clearing zone", "spinner", "close-pass post", "vehicle", "checkpoint", "finish"};
// The same index rule holds here and for the road names below: the position is cast to Environment
// or RoadKind.
constexpr std::array<std::string_view, 4> kEnvironmentNames = {"meadow", "city", "desert", "night"};
constexpr std::array<std::string_view, 2> kRoadNames = {"straight", "pool"};

// A check failed: the message is complete.
struct Invalid {
    std::string message;
};

// Default stream formatting keeps six significant digits, so a limit held as a float and widened
// to double reads as it was written: 0.1f prints as 0.1, without the digits the conversion adds.
std::string numberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The whole number test comes first because is_number() is true for whole numbers too.
std::string typeName(const json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return "a whole number";
    if (v.is_number()) return "a number";
    return v.type_name() == std::string("string") ? "a string" : std::string("an ") + v.type_name();
}

// Where a message points: the file, and the element ("objects[3]") when there is one.
struct Where {
    // Both this and kind are views: the text they point to must outlive the Where. For kind that
    // holds by itself, since kindName() returns string literals.
    std::string_view file;
    std::string element;
    std::string_view kind;
    int object = -1;  // objects[object], spelled only for a message

    Where(std::string_view f) : file(f) {}
    Where(std::string_view f, std::string e, std::string_view k = {}) : file(f), element(std::move(e)), kind(k) {}
    Where(std::string_view f, int index, std::string_view k = {}) : file(f), kind(k), object(index) {}

    // Gives "f.json: " for the file alone, "f.json: objects[3] (coin): " for a course object whose
    // kind is known, and "f.json: roadKinds[0].pickups[2] (coin): " for an element given as text.
    std::string prefix() const {
        std::string s(file);
        s += ": ";
        if (object >= 0) s += "objects[" + std::to_string(object) + "]";
        if (object >= 0 || !element.empty()) {
            s += element;
            if (!kind.empty()) s += " (" + std::string(kind) + ")";
            s += ": ";
        }
        return s;
    }
    // The one place that throws Invalid. As it never returns, need() can use its iterator after
    // the check and choice() can end without a return.
    [[noreturn]] void fail(const std::string& what) const { throw Invalid{prefix() + what}; }
    [[noreturn]] void fieldFail(std::string_view field, const std::string& what) const {
        fail("field \"" + std::string(field) + "\": " + what);
    }
    // The reference points into j, so the parsed document must stay alive while it is used.
    const json& need(const json& j, const char* name) const {
        auto it = j.find(name);
        if (it == j.end()) fieldFail(name, "missing");
        return *it;
    }
    // Refuses keys nobody would read. Without this a misspelled optional field, say "pickup" for
    // "pickups", would pass unnoticed and the road kind would simply have no pickups.
    template <size_t N>
    void onlyFields(const json& j, const std::array<std::string_view, N>& allowed) const {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (auto k : allowed) known = known || it.key() == k;
            if (!known) fail("unknown field \"" + it.key() + "\"");
        }
    }
    // Each component must lie in 0..1; alpha is not read from the file and is set to 1.
    Color color(const json& v, std::string_view field) const {
        if (!v.is_array() || v.size() != 3)
            fieldFail(field, "expected an array of 3 numbers (red, green, blue), got " + typeName(v));
        return {static_cast<float>(number(v[0], field, 0, 1)), static_cast<float>(number(v[1], field, 0, 1)),
                static_cast<float>(number(v[2], field, 0, 1)), 1};
    }

    double number(const json& v, std::string_view field, double lo, double hi) const {
        if (!v.is_number()) fieldFail(field, "expected a number, got " + typeName(v));
        double d = v.get<double>();
        // Must come before the range test: a NaN compares false with both limits and would slip
        // through it.
        if (!std::isfinite(d)) fieldFail(field, "not a finite number");
        if (d < lo || d > hi)
            fieldFail(field, numberText(d) + " is out of range " + numberText(lo) + ".." + numberText(hi));
        return d;
    }
    // Goes by how the number is written: 60 is accepted, 60.0 is stored by the parser as a float
    // and refused. The range is checked on the double before the cast, so a huge value is reported
    // instead of overflowing the int.
    int integer(const json& v, std::string_view field, int lo, int hi) const {
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (!std::isfinite(d)) fieldFail(field, "not a finite number");
            fieldFail(field, "expected a whole number, got " + numberText(d));
        }
        if (!v.is_number()) fieldFail(field, "expected a whole number, got " + typeName(v));
        return static_cast<int>(number(v, field, lo, hi));
    }
    // Returns the position in names, which callers cast to an enum. The match is exact, including
    // case and spaces ("clearing zone"). On failure the message lists the accepted names.
    template <size_t N>
    int choice(const json& v, std::string_view field, const std::array<std::string_view, N>& names) const {
        if (!v.is_string()) fieldFail(field, "expected a string, got " + typeName(v));
        const auto& s = v.get_ref<const std::string&>();
        for (size_t i = 0; i < N; ++i)
            if (names[i] == s) return static_cast<int>(i);
        std::string known;
        for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
        fieldFail(field, "unknown value \"" + s + "\" (one of: " + known + ")");
    }
};

// Turns the parser's exceptions into Invalid, the only type the public parse functions catch. A
// repeated key is no failure: it is logged as a warning and parsing goes on.
json parseJson(std::string_view text, const Where& at) {
    // The parser's messages start with "[json.exception.<id>] ".
    auto said = [](const json::exception& e) {
        std::string w = e.what();
        size_t end = w.find("] ");
        return w.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? w.substr(end + 2) : w;
    };
    json j;
    std::vector<std::string> repeated;
    try {
        j = json_checks::parse(text, false, repeated);
        for (const std::string& key : repeated)
            log::warn(at.prefix() + "\"" + key + "\" is given more than once; the last one is used");
    } catch (const json::out_of_range& e) {
        // out_of_range derives from json::exception, so this handler has to stand before the
        // general one to be reached.
        at.fail("not a finite number: " + said(e));  // a number too large for a double
    } catch (const json::exception& e) {
        at.fail("not valid JSON: " + said(e));
    }
    // The callers go on to ask for keys. On an array, key() throws a json exception, and outside
    // the try above that would pass through parseCourse uncaught.
    if (!j.is_object()) at.fail("expected an object at the top, got " + typeName(j));
    return j;
}

// A course or road file's text; error names the file and why it cannot be read.
std::optional<std::string> readFile(const std::string& path, std::string& error) {
    files::ReadResult r = files::readRegular(path, kMaxCourseFileBytes);
    // The text is a member of r, not a local variable, so without the move it would be copied.
    if (r.status == files::Read::Ok) return std::move(r.text);
    error = path + ": cannot be read (" + (r.status == files::Read::Absent ? "no such file" : r.why) + ")";
    return std::nullopt;
}

// ---- the object schema: which fields each kind reads, with ranges and defaults

enum class Type { Number, Bool, Vec3 };
// One readable field: its JSON name, its limits and where it goes. Of the three member pointers
// exactly one is set, the one matching type. For a Vec3 the limits apply to each component; for a
// Bool they are unused. def is used only by numbers that are not required.
struct Field {
    const char* name;
    Type type;
    bool required;
    float lo, hi, def;
    float CourseObject::*number = nullptr;
    bool CourseObject::*flag = nullptr;
    Vec3 CourseObject::*vector = nullptr;
};

constexpr float kR = kRoadHalfWidth;
constexpr float kZMax = 1e9f;  // z is checked against the course length afterwards
constexpr size_t kMaxFields = 8;  // in one kind's schema

// The two overloads differ in more than the default: without def the field is required, with def
// it may be left out.
Field num(const char* n, float CourseObject::*m, float lo, float hi) { return {n, Type::Number, true, lo, hi, 0, m}; }
Field num(const char* n, float CourseObject::*m, float lo, float hi, float def) {
    return {n, Type::Number, false, lo, hi, def, m};
}
Field flag(const char* n, bool CourseObject::*m) { return {n, Type::Bool, false, 0, 0, 0, nullptr, m}; }
Field vec(const char* n, Vec3 CourseObject::*m, float lo, float hi) {
    return {n, Type::Vec3, false, lo, hi, 0, nullptr, nullptr, m};
}

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. JSON names need not match member names: a ramp's "length" goes to depth, a
// spinner's "size" to width and a vehicle's "yaw" to angle. The order within a row decides which
// missing field is reported first.
const std::vector<Field>& schema(CourseKind k) {
    using O = CourseObject;
    static const std::array<std::vector<Field>, kCourseKindCount> table = [] {
        std::array<std::vector<Field>, kCourseKindCount> t;
        const Field z = num("z", &O::z, 0, kZMax);
        const Field x = num("x", &O::x, -kR, kR);
        const Field pickupY = num("y", &O::y, 0.3f, 6, 1);
        t[static_cast<int>(CourseKind::Obstacle)] = {x, z, num("width", &O::width, 0.3f, 6, 1.2f),
                                                     num("height", &O::height, 0.3f, 3, 1),
                                                     num("depth", &O::depth, 0.3f, 6, 1)};
        t[static_cast<int>(CourseKind::Ramp)] = {x, z, num("width", &O::width, 2, 2 * kR, 4),
                                                 num("length", &O::depth, 3, 12, 6),
                                                 num("angle", &O::angle, 5, 25, 15)};
        t[static_cast<int>(CourseKind::Coin)] = {x, z, pickupY};
        t[static_cast<int>(CourseKind::Magnet)] = {x, z, pickupY};
        t[static_cast<int>(CourseKind::Clock)] = {x, z, pickupY};
        t[static_cast<int>(CourseKind::Bomb)] = {x, z};
        t[static_cast<int>(CourseKind::Hurdle)] = {z, num("x", &O::x, -kR, kR, 0),
                                                   num("width", &O::width, 0.3f, 3, 1.2f), flag("keep", &O::keep)};
        t[static_cast<int>(CourseKind::ClearingZone)] = {z, num("x", &O::x, -kR, kR, 0),
                                                         num("width", &O::width, 1, 20, 12),
                                                         num("depth", &O::depth, 0.5f, 50, 4)};
        t[static_cast<int>(CourseKind::Spinner)] = {num("x", &O::x, -12, 12), z, num("y", &O::y, 0, 10, 3),
                                                    num("size", &O::width, 0.5f, 6, 2),
                                                    vec("spin", &O::spin, -720, 720)};
        // The range includes the road itself, because a single lo..hi cannot leave out a gap in
        // the middle. parseObject refuses that gap at its end.
        t[static_cast<int>(CourseKind::ClosePassPost)] = {num("x", &O::x, -8, 8), z};
        t[static_cast<int>(CourseKind::Vehicle)] = {x, z, num("yaw", &O::angle, -180, 180, 0),
                                                    num("length", &O::depth, 2, 8, 4),
                                                    num("width", &O::width, 1.4f, 3, 1.8f)};
        t[static_cast<int>(CourseKind::Checkpoint)] = {z};
        t[static_cast<int>(CourseKind::Finish)] = {z};
        // Guards a fixed array: parseObject writes given[f] for each f in a row, so a row longer
        // than kMaxFields would write past its end. The longest rows have five fields. Raise the
        // constant along with a row that outgrows it.
        for (const auto& fields : t)
            if (fields.size() > kMaxFields) std::abort();  // parseObject's table of given fields
        return t;
    }();
    return table[static_cast<size_t>(k)];
}

CourseObject parseObject(const json& j, const Where& at0, float length) {
    // A copy, so that the kind can be added once it is known. Messages before that name only the
    // index.
    Where at = at0;
    if (!j.is_object()) at.fail("expected an object, got " + typeName(j));
    auto kindIt = j.find("kind");
    if (kindIt == j.end()) at.fieldFail("kind", "missing");
    CourseObject o;
    o.kind = static_cast<CourseKind>(at.choice(*kindIt, "kind", kKindNames));
    at.kind = kindName(o.kind);
    const auto& fields = schema(o.kind);
    // One walk over the object's fields (in key order, as the messages are)
    // finds each field of the kind's schema.
    std::array<const json*, kMaxFields> given{};
    for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
        if (key == "kind") continue;
        size_t f = 0;
        while (f < fields.size() && key != fields[f].name) ++f;
        // Unknown keys are reported before missing ones. An object that spells "width" as "widht"
        // is told about the wrong name, even if it lacks a required field as well.
        if (f == fields.size()) at.fail("unknown field \"" + key + "\"");
        given[f] = &value;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const json* it = given[i];
        // A missing optional number takes the schema's default. A missing flag or vector has no
        // default there and keeps the value CourseObject starts with.
        if (!it) {
            if (f.required) at.fieldFail(f.name, "missing");
            if (f.number) o.*f.number = f.def;
            continue;
        }
        switch (f.type) {
            // The range is checked on the double, and only then is the value narrowed to float.
            case Type::Number: o.*f.number = static_cast<float>(at.number(*it, f.name, f.lo, f.hi)); break;
            case Type::Bool:
                if (!it->is_boolean()) at.fieldFail(f.name, "expected true or false, got " + typeName(*it));
                o.*f.flag = it->get<bool>();
                break;
            case Type::Vec3: {
                if (!it->is_array() || it->size() != 3)
                    at.fieldFail(f.name, "expected an array of 3 numbers, got " + typeName(*it));
                Vec3& v = o.*f.vector;
                v = {static_cast<float>(at.number((*it)[0], f.name, f.lo, f.hi)),
                     static_cast<float>(at.number((*it)[1], f.name, f.lo, f.hi)),
                     static_cast<float>(at.number((*it)[2], f.name, f.lo, f.hi))};
                break;
            }
        }
    }
    // Applies to every kind, as each row of the schema requires z. An object exactly at the end is
    // allowed.
    if (o.z > length)
        at.fieldFail("z", numberText(o.z) + " is past the end of the course (length " + numberText(length) + ")");
    // Leaves a post two strips to stand in, from 0.2 beyond the road's edge out to 8 on either
    // side.
    if (o.kind == CourseKind::ClosePassPost && std::fabs(o.x) < kR + 0.2f)
        at.fieldFail("x", numberText(o.x) + " stands on the road; a post needs |x| of at least " +
                              numberText(kR + 0.2f));
    return o;
}

// The header is read before the objects because each object's z is checked against the length. An
// expectedLevel of 0 or less accepts whatever level the file states.
Course parse(std::string_view text, std::string_view file, int expectedLevel) {
    Where at{file};
    json j = parseJson(text, at);
    static constexpr std::array<std::string_view, 7> kTop = {"level",    "environment",      "road",   "length",
                                                             "timeLimit", "collisionChances", "objects"};
    at.onlyFields(j, kTop);
    auto need = [&](const char* name) -> const json& { return at.need(j, name); };
    Course c;
    c.file = std::string(file);
    c.level = at.integer(need("level"), "level", 1, kLevelCount);
    if (expectedLevel > 0 && c.level != expectedLevel)
        at.fieldFail("level", std::to_string(c.level) + " in the file of level " + std::to_string(expectedLevel));
    c.environment = static_cast<Environment>(at.choice(need("environment"), "environment", kEnvironmentNames));
    c.road = static_cast<RoadKind>(at.choice(need("road"), "road", kRoadNames));
    c.length = static_cast<float>(at.number(need("length"), "length", 100, 5000));
    c.timeLimit = at.integer(need("timeLimit"), "timeLimit", 10, 900);
    c.collisionChances = at.integer(need("collisionChances"), "collisionChances", 0, 10);
    const json& objects = need("objects");
    if (!objects.is_array()) at.fieldFail("objects", "expected an array, got " + typeName(objects));
    // Checked before the reserve below, so the file cannot ask for more room than a full course
    // needs.
    if (objects.size() > static_cast<size_t>(kMaxCourseObjectsInAll))
        at.fieldFail("objects", "holds " + std::to_string(objects.size()) + " objects; a course holds at most " +
                                    std::to_string(kMaxCourseObjectsInAll));

    // Indexes into the list, -1 while none was found. They are kept as indexes so that messages
    // can name the earlier object.
    int finishAt = -1, checkpointAt = -1;
    std::array<int, kCourseKindCount> perKind{};
    c.objects.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        Where oat{file, static_cast<int>(i)};
        CourseObject o = parseObject(objects[i], oat, c.length);
        oat.kind = kindName(o.kind);
        const int kind = static_cast<int>(o.kind);
        // The count goes up for every object, since the increment is evaluated first; with a limit
        // of 3 the fourth one fails. Kinds limited to 1 are passed over here, so that a second
        // finish or checkpoint gets the message below, which also names the first.
        if (++perKind[static_cast<size_t>(kind)] > kMaxCourseObjects[kind] && kMaxCourseObjects[kind] > 1)
            oat.fieldFail("kind", "one " + std::string(oat.kind) + " too many; a course holds at most " +
                                      std::to_string(kMaxCourseObjects[kind]));
        if (o.kind == CourseKind::Finish) {
            if (finishAt >= 0) oat.fail("a second finish (the first is objects[" + std::to_string(finishAt) + "])");
            finishAt = static_cast<int>(i);
        }
        if (o.kind == CourseKind::Checkpoint) {
            if (checkpointAt >= 0)
                oat.fail("a second checkpoint (the first is objects[" + std::to_string(checkpointAt) +
                         "]; it leaps ahead by itself)");
            checkpointAt = static_cast<int>(i);
        }
        c.objects.push_back(o);
    }
    // Has to precede the use of c.finish() below, which without a finish would fall back on the
    // first object, and an empty list has none.
    if (finishAt < 0) at.fail("no finish (a course needs exactly one)");
    if (checkpointAt >= 0 && c.objects[static_cast<size_t>(checkpointAt)].z >= c.finish().z)
        Where(file, checkpointAt, "checkpoint").fieldFail(
            "z", numberText(c.objects[static_cast<size_t>(checkpointAt)].z) + " is not before the finish at " +
                     numberText(c.finish().z));
    // The checkpoint leaps 100 ahead at every pass; a clearing zone where it
    // lands would switch it off for the rest of the run.
    if (const CourseObject* cp = c.checkpoint())
        for (size_t i = 0; i < c.objects.size(); ++i) {
            const CourseObject& zone = c.objects[i];
            if (zone.kind != CourseKind::ClearingZone) continue;
            // Tries each place the checkpoint can reach, up to 100 past the end. With z 150 and
            // length 400 these are 150, 250, 350 and 450. Each is computed from k instead of by
            // repeated adding, so rounding errors do not build up.
            for (int k = 0; cp->z + 100.0f * static_cast<float>(k) <= c.length + 100; ++k) {
                float at = cp->z + 100.0f * static_cast<float>(k);
                // A zone reaches half its depth to either side, plus a margin of 1. With depth 4
                // and the checkpoint landing at 350, a zone at 352 is refused (2 is less than 3)
                // and one at 353 is accepted.
                if (std::fabs(zone.z - at) >= zone.depth / 2 + 1) continue;
                std::string when =
                    k == 0 ? "from the start" : "after " + std::to_string(k) + (k == 1 ? " pass" : " passes");
                // A new Where is built because the float named at hides the outer one inside this
                // loop.
                Where(file, static_cast<int>(i), "clearing zone")
                    .fieldFail("z", numberText(zone.z) + " would switch off the checkpoint, which stands at " +
                                        numberText(at) + " " + when);
            }
        }
    return c;
}

constexpr std::array<std::string_view, 5> kSceneryNames = {"none", "trees", "buildings", "cacti", "lamps"};

// Reads either of the two lists. The name in list serves both as the key to look up and as the
// start of each element's place in messages, such as "bonusRoadKinds[2]".
std::vector<RoadKindData> parseRoadList(const json& top, const char* list, std::string_view file) {
    Where at{file};
    const json& arr = at.need(top, list);
    if (!arr.is_array()) at.fieldFail(list, "expected an array, got " + typeName(arr));
    if (arr.size() < 4) at.fieldFail(list, "needs at least 4 road kinds, has " + std::to_string(arr.size()));
    if (arr.size() > static_cast<size_t>(kMaxRoadKinds))
        at.fieldFail(list, "holds " + std::to_string(arr.size()) + " road kinds; at most " +
                               std::to_string(kMaxRoadKinds));
    std::vector<RoadKindData> out;
    for (size_t i = 0; i < arr.size(); ++i) {
        Where kat(file, std::string(list) + "[" + std::to_string(i) + "]");
        const json& k = arr[i];
        if (!k.is_object()) kat.fail("expected an object, got " + typeName(k));
        static constexpr std::array<std::string_view, 5> kFields = {"name", "length", "surface", "scenery", "pickups"};
        kat.onlyFields(k, kFields);
        RoadKindData r;
        const json& name = kat.need(k, "name");
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            kat.fieldFail("name", "expected a name, got " + typeName(name));
        r.name = name.get<std::string>();
        // Read before the pickups, whose z may not exceed this length.
        r.length = static_cast<float>(kat.number(kat.need(k, "length"), "length", 20, 200));
        r.surface = kat.color(kat.need(k, "surface"), "surface");
        r.scenery = static_cast<Scenery>(kat.choice(kat.need(k, "scenery"), "scenery", kSceneryNames));
        // Optional: without the key the road kind has an empty list of pickups.
        if (auto p = k.find("pickups"); p != k.end()) {
            if (!p->is_array()) kat.fieldFail("pickups", "expected an array, got " + typeName(*p));
            if (p->size() > static_cast<size_t>(kMaxRoadKindPickups))
                kat.fieldFail("pickups", "holds " + std::to_string(p->size()) + " pickups; a road kind holds at most " +
                                             std::to_string(kMaxRoadKindPickups));
            for (size_t j = 0; j < p->size(); ++j) {
                Where pat(file, kat.element + ".pickups[" + std::to_string(j) + "]");
                const json& e = (*p)[j];
                if (!e.is_object()) pat.fail("expected an object, got " + typeName(e));
                static constexpr std::array<std::string_view, 3> kPick = {"kind", "x", "z"};
                pat.onlyFields(e, kPick);
                RoadPickup rp;
                // Matched against all course kinds first and narrowed just below, so that "ramp"
                // is told what a road kind can carry instead of being called an unknown value.
                rp.kind = static_cast<CourseKind>(pat.choice(pat.need(e, "kind"), "kind", kKindNames));
                pat.kind = kindName(rp.kind);
                if (rp.kind != CourseKind::Coin && rp.kind != CourseKind::Magnet && rp.kind != CourseKind::Clock &&
                    rp.kind != CourseKind::Bomb)
                    pat.fieldFail("kind", "a road kind carries only coins, magnets, clocks and bombs");
                rp.x = static_cast<float>(pat.number(pat.need(e, "x"), "x", -kR, kR));
                rp.z = static_cast<float>(pat.number(pat.need(e, "z"), "z", 0, r.length));
                r.pickups.push_back(rp);
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

RoadKinds parseRoads(std::string_view text, std::string_view file) {
    Where at{file};
    json j = parseJson(text, at);
    static constexpr std::array<std::string_view, 2> kTop = {"roadKinds", "bonusRoadKinds"};
    at.onlyFields(j, kTop);
    // Elements in braces are evaluated from left to right, so a fault in "roadKinds" is reported
    // before one in "bonusRoadKinds".
    return {parseRoadList(j, "roadKinds", file), parseRoadList(j, "bonusRoadKinds", file)};
}

}  // namespace

// The value is used as an index without a check, so it must be a real enum member. The view refers
// to a string literal and never expires.
std::string_view kindName(CourseKind k) { return kKindNames[static_cast<size_t>(k)]; }
std::string_view environmentName(Environment e) { return kEnvironmentNames[static_cast<size_t>(e)]; }

// Searches the list at each call. The reference points into objects and is lost when that vector
// grows or is replaced. parse() guarantees exactly one finish; a Course put together by hand needs
// one too, or at least one object for the fallback.
const CourseObject& Course::finish() const {
    for (const auto& o : objects)
        if (o.kind == CourseKind::Finish) return o;
    return objects.front();  // unreachable for a parsed course
}

// Null when the course has no checkpoint, which is allowed. Like finish(), the result points into
// objects.
const CourseObject* Course::checkpoint() const {
    for (const auto& o : objects)
        if (o.kind == CourseKind::Checkpoint) return &o;
    return nullptr;
}

int Course::count(CourseKind k) const {
    int n = 0;
    // The comparison adds 1 when it is true and 0 otherwise.
    for (const auto& o : objects) n += o.kind == k;
    return n;
}

// error is written only on failure and keeps its old content on success, so test the returned
// optional, not the string. Exceptions other than Invalid, such as running out of memory, pass
// through.
std::optional<Course> parseCourse(std::string_view text, std::string_view fileName, int expectedLevel,
                                  std::string& error) {
    try {
        return parse(text, fileName, expectedLevel);
    } catch (const Invalid& e) {
        error = e.message;
    }
    return std::nullopt;
}

// Pads to two digits: level 3 gives "levels/level03.json", level 12 gives "levels/level12.json".
std::string courseFileName(int level) {
    std::string n = std::to_string(level);
    return "levels/level" + std::string(n.size() < 2 ? "0" : "") + n + ".json";
}

// Passes the level on as the expected one, so a file whose "level" disagrees with its name is
// refused. Messages carry the full path, as that is what goes in as the file name.
std::optional<Course> loadCourse(int level, std::string& error) {
    std::string path = dataPath(courseFileName(level));
    std::optional<std::string> text = readFile(path, error);
    if (!text) return std::nullopt;
    return parseCourse(*text, path, level, error);
}

// Handles error as parseCourse does: set on failure, untouched on success.
std::optional<RoadKinds> parseRoadKinds(std::string_view text, std::string_view fileName, std::string& error) {
    try {
        return parseRoads(text, fileName);
    } catch (const Invalid& e) {
        error = e.message;
    }
    return std::nullopt;
}

std::optional<RoadKinds> loadRoadKinds(std::string& error) {
    std::string path = dataPath("roads.json");
    std::optional<std::string> text = readFile(path, error);
    if (!text) return std::nullopt;
    return parseRoadKinds(*text, path, error);
}

}  // namespace vr::content
