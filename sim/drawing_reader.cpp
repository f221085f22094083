/*
 * Turns the JSON text of a drawing into a Drawing, or into one error text that names the line and
 * path of the first thing wrong. ParseDrawing parses the text into a value tree and hands it to a
 * Reader, which walks it from the root through segments, figures, holes and machining items. Each
 * object is described by a table of field readers, and callbacks store the values in a local
 * record that joins its parent once it has been read whole. A false result passes straight up and
 * ends the walk. Ids and the holes' references to segments are gathered on the way, and the
 * references are checked when the whole tree has been read.
 */
#include "sim/drawing.h"
#include "sim/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace sim {

namespace {

using json::FieldPath;
using json::ItemPath;
using json::Kind;
using json::Value;

// Ids stay well below the 32-bit limit so that new ids can always follow them.
constexpr double kMaxId = 999999999;

// One row of an object's field table. The callback gets the field's value and its path, stores the
// value itself, and returns false after reporting an error. The callbacks hold references to
// locals of the calling method, so a row must not outlive that call.
struct FieldReader {
    const char* name;
    bool required;
    std::function<bool(const Value&, const std::string&)> read;
};

// Reads one document. The id sets and the segment references pile up as it goes and are not reset,
// so a second document needs a fresh Reader, or its ids would clash with those of the first.
class Reader {
  public:
    // Set by Fail; it means something only after Read has returned false.
    std::string error;

    // After a failure the drawing may already hold the segments and holes read before it, so the
    // caller has to discard it.
    bool Read(const Value& root, Drawing& drawing) {
        if (!ReadObject(root, "", "the drawing",
                        {{"segments", false,
                          [&](const Value& v, const std::string& p) {
                              return ReadArray(v, p, [&](const Value& item, const std::string& ip) {
                                  return ReadSegment(item, ip, drawing);
                              });
                          }},
                         {"holes", false, [&](const Value& v, const std::string& p) {
                              return ReadArray(v, p, [&](const Value& item, const std::string& ip) {
                                  return ReadHole(item, ip, drawing);
                              });
                          }}})) {
            return false;
        }
        // Holes may come before the segments they name, so they are checked last.
        std::map<int, int> holeOfSegment;
        for (const SegmentRef& ref : mSegmentRefs) {
            if (drawing.FindSegment(ref.segment) == nullptr) {
                return Fail(ref.line, ref.path, "no segment has the id " + std::to_string(ref.segment));
            }
            // emplace leaves an existing entry alone, so on a repeat it->second is still the hole
            // that named the segment first. Hole 1 with [5, 5] gives "segment 5 is listed twice";
            // hole 1 with [5] and then hole 2 with [5] gives "segment 5 already belongs to hole
            // 1".
            const auto [it, added] = holeOfSegment.emplace(ref.segment, ref.hole);
            if (!added) {
                return Fail(ref.line, ref.path,
                            it->second == ref.hole ? "segment " + std::to_string(ref.segment) + " is listed twice"
                                                   : "segment " + std::to_string(ref.segment) +
                                                         " already belongs to hole " + std::to_string(it->second));
            }
        }
        return true;
    }

  private:
    // A hole's mention of a segment, kept until the end of Read. Line and path are stored with it
    // so that a late error still points at the item in the array.
    struct SegmentRef {
        int line;
        std::string path;
        int segment;
        int hole;
    };

    // Returns false so that callers can report and leave in one statement.
    bool Fail(int line, const std::string& path, const std::string& message) {
        error = json::ErrorAt(line, path, message);
        return false;
    }

    bool Expect(const Value& v, const std::string& path, Kind kind, const char* what) {
        return v.kind == kind || Fail(v.line, path, std::string("expected ") + what);
    }

    // Checks a JSON object against a field table and runs the callbacks in the order of the table,
    // not of the text. A callback may therefore rely on what an earlier row has stored. If the
    // value tree holds a key twice, the last one is read.
    bool ReadObject(const Value& v, const std::string& path, const char* what,
                    std::initializer_list<FieldReader> readers) {
        // The temporary string behind c_str() lives until the end of this whole condition, so the
        // pointer is still valid inside Expect.
        if (!Expect(v, path, Kind::Object, (std::string("an object for ") + what).c_str())) {
            return false;
        }
        // Unknown names are refused before anything is read. A segment with "idd" in place of "id"
        // is thus reported as having a field that doesn't belong, not as missing its id.
        for (const json::Field& field : v.fields) {
            bool known = false;
            for (const FieldReader& reader : readers) {
                known = known || field.key == reader.name;
            }
            if (!known) {
                return Fail(field.line, FieldPath(path, field.key), std::string("not a field of ") + what);
            }
        }
        for (const FieldReader& reader : readers) {
            const json::Field* found = nullptr;
            for (const json::Field& field : v.fields) {
                if (field.key == reader.name) {
                    found = &field;
                }
            }
            if (found == nullptr) {
                if (reader.required) {
                    // A missing field has no line of its own, so the error points at the object
                    // that lacks it.
                    return Fail(v.line, path, std::string("missing field \"") + reader.name + "\"");
                }
                // The target of an absent optional field keeps the value it was initialised with.
                continue;
            }
            if (!reader.read(found->value, FieldPath(path, reader.name))) {
                return false;
            }
        }
        return true;
    }

    // Stops at the first item refused; an empty array is accepted without a call to readItem.
    bool ReadArray(const Value& v, const std::string& path,
                   const std::function<bool(const Value&, const std::string&)>& readItem) {
        if (!Expect(v, path, Kind::Array, "an array")) {
            return false;
        }
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (!readItem(v.items[i], ItemPath(path, i))) {
                return false;
            }
        }
        return true;
    }

    // Takes a number without a fraction from min to max, both included: 3.0 is read as 3, 3.5 is
    // refused. The range is tested before the cast because converting a double that doesn't fit
    // the integer type is undefined. The result is 64 bits wide so that both int values and
    // unsigned 32-bit codes fit.
    bool Integer(const Value& v, const std::string& path, double min, double max, const char* what, int64_t& out) {
        if (v.kind != Kind::Number || std::trunc(v.number) != v.number || v.number < min || v.number > max) {
            return Fail(v.line, path, std::string("expected ") + what);
        }
        out = static_cast<int64_t>(v.number);
        return true;
    }

    bool Int(const Value& v, const std::string& path, int& out) {
        int64_t value = 0;
        if (!Integer(v, path, INT32_MIN, INT32_MAX, "an integer", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

    // Zero and negative ids are refused here; whether an id is already taken is for the caller to
    // check, since segments, figures and holes each have their own set.
    bool Id(const Value& v, const std::string& path, int& out) {
        int64_t value = 0;
        if (!Integer(v, path, 1, kMaxId, "an id (an integer from 1 to 999999999)", value)) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }

    bool Number(const Value& v, const std::string& path, double& out) {
        if (!Expect(v, path, Kind::Number, "a number")) {
            return false;
        }
        out = v.number;
        return true;
    }

    // Accepts null or one of the two given words. Null is stored as an empty text, and any other
    // text, the empty one included, is an error.
    bool Fault(const Value& v, const std::string& path, const char* first, const char* second, std::string& out) {
        if (v.kind == Kind::Null) {
            out.clear();
            return true;
        }
        if (v.kind == Kind::String && (v.text == first || v.text == second)) {
            out = v.text;
            return true;
        }
        return Fail(v.line, path, std::string("expected null, \"") + first + "\" or \"" + second + "\"");
    }

    bool ReadAttributes(const Value& v, const std::string& path, Segment& segment) {
        if (!Expect(v, path, Kind::Object, "an object of attribute numbers and texts")) {
            return false;
        }
        for (const json::Field& field : v.fields) {
            const std::string fieldPath = FieldPath(path, field.key);
            int number = 0;
            const char* first = field.key.data();
            const char* last = first + field.key.size();
            // from_chars takes neither leading spaces nor a plus sign, and reports a number too
            // large for int. It stops quietly at the first character that doesn't fit, so for
            // "12a" ptr falls short of last and the name is refused. A leading zero is refused as
            // well: "07" fails while "0" passes.
            const auto [ptr, ec] = std::from_chars(first, last, number);
            if (field.key.empty() || ec != std::errc() || ptr != last || (field.key[0] == '0' && field.key != "0")) {
                return Fail(field.line, fieldPath, "expected an attribute number as the field name");
            }
            if (field.value.kind == Kind::Null) {
                // A null attribute is recorded by number in a set of its own, which keeps it apart
                // from an attribute with an empty text and from one not given at all.
                segment.nullAttributes.insert(number);
            } else if (field.value.kind == Kind::String) {
                segment.attributes[number] = field.value.text;
            } else {
                return Fail(field.value.line, fieldPath, "expected a text or null");
            }
        }
        return true;
    }

    // Finds the type first, then reads the whole object again with the field table for that type.
    // A circle given "x1" or a line given "cx" is therefore refused as having a field it doesn't
    // know.
    bool ReadFigure(const Value& v, const std::string& path, Segment& segment) {
        if (!Expect(v, path, Kind::Object, "an object for a figure")) {
            return false;
        }
        // The coordinates a figure takes depend on its type, so the type comes first.
        int type = 0;
        const json::Field* typeField = nullptr;
        for (const json::Field& field : v.fields) {
            if (field.key == "type") {
                typeField = &field;
            }
        }
        if (typeField == nullptr) {
            return Fail(v.line, path, "missing field \"type\"");
        }
        if (!Int(typeField->value, FieldPath(path, "type"), type)) {
            return false;
        }
        Figure figure;
        figure.type = type;
        // Makes the row for one number of figure.v. name and index are parameters of this lambda,
        // so the callback copies index; figure outlives the callback and is held by reference.
        auto coordinate = [&](const char* name, int index, bool required) {
            return FieldReader{name, required, [&figure, index, this](const Value& c, const std::string& p) {
                                   return Number(c, p, figure.v[index]);
                               }};
        };
        auto integer = [&](const char* name, int& target, bool required) {
            return FieldReader{name, required,
                               [&target, this](const Value& c, const std::string& p) { return Int(c, p, target); }};
        };
        FieldReader id{"id", true, [&](const Value& c, const std::string& p) {
                           if (!Id(c, p, figure.id)) {
                               return false;
                           }
                           // The set belongs to the Reader, so a figure id must be unique in the
                           // whole drawing, not just within its segment.
                           if (!mFigureIds.insert(figure.id).second) {
                               return Fail(c.line, p, "another figure has the id " + std::to_string(figure.id));
                           }
                           return true;
                       }};
        FieldReader penflag{"penflag", false, [&figure, this](const Value& c, const std::string& p) {
                                int flag = 0;
                                if (!Int(c, p, flag)) {
                                    return false;
                                }
                                figure.penflag = flag;
                                return true;
                            }};
        // "type" has been read already, but it must stand in the table or ReadObject would refuse
        // it as unknown.
        int ignoredType = 0;
        bool ok = false;
        if (type == kCircleType) {
            // A circle keeps its centre in v[0] and v[1] and its radius in v[2], the same slots a
            // line uses for x1, y1 and x2. What the slots mean therefore depends on figure.type.
            ok = ReadObject(v, path, "a circle (type 2)",
                            {id, integer("type", ignoredType, true), coordinate("cx", 0, true),
                             coordinate("cy", 1, true), coordinate("r", 2, true), integer("color", figure.color, false),
                             integer("linetype", figure.linetype, false), penflag});
        } else {
            // Types other than line and circle may leave out any of the four coordinates; a line
            // needs all of them.
            const bool line = type == kLineType;
            ok = ReadObject(v, path, line ? "a line (type 1)" : "a figure",
                            {id, integer("type", ignoredType, true), coordinate("x1", 0, line),
                             coordinate("y1", 1, line), coordinate("x2", 2, line), coordinate("y2", 3, line),
                             integer("color", figure.color, false), integer("linetype", figure.linetype, false),
                             penflag});
        }
        if (ok) {
            segment.figures.push_back(figure);
        }
        return ok;
    }

    // The two arguments of the segment's creation, as a result file keeps them.
    bool ReadCreated(const Value& v, const std::string& path, Segment& segment) {
        std::vector<int> values;
        const bool ok = ReadArray(v, path, [&](const Value& item, const std::string& ip) {
            int value = 0;
            if (!Int(item, ip, value)) {
                return false;
            }
            values.push_back(value);
            return true;
        });
        if (!ok) {
            return false;
        }
        // The count is checked after the items, so [1, "a"] is reported at its second item and [1]
        // at the array as a whole.
        if (values.size() != 2) {
            return Fail(v.line, path, "two integers, the arguments the segment was created with");
        }
        segment.created = std::make_pair(values[0], values[1]);
        return true;
    }

    // The segment is built in a local that the callbacks fill, and is moved into the drawing once
    // all its fields have been accepted.
    bool ReadSegment(const Value& v, const std::string& path, Drawing& drawing) {
        Segment segment;
        const bool ok = ReadObject(
            v, path, "a segment",
            {{"id", true,
              [&](const Value& c, const std::string& p) {
                  if (!Id(c, p, segment.id)) {
                      return false;
                  }
                  if (!mSegmentIds.insert(segment.id).second) {
                      return Fail(c.line, p, "another segment has the id " + std::to_string(segment.id));
                  }
                  return true;
              }},
             {"layer", false, [&](const Value& c, const std::string& p) { return Int(c, p, segment.layer); }},
             {"attributes", false, [&](const Value& c, const std::string& p) { return ReadAttributes(c, p, segment); }},
             {"figures", false,
              [&](const Value& c, const std::string& p) {
                  return ReadArray(
                      c, p, [&](const Value& item, const std::string& ip) { return ReadFigure(item, ip, segment); });
              }},
             {"fault", false,
              [&](const Value& c, const std::string& p) { return Fault(c, p, "figures", "nofigures", segment.fault); }},
             {"created", false, [&](const Value& c, const std::string& p) { return ReadCreated(c, p, segment); }}});
        if (ok) {
            drawing.segments.push_back(std::move(segment));
        }
        return ok;
    }

    bool ReadItem(const Value& v, const std::string& path, Hole& hole) {
        HoleItem item;
        const bool ok = ReadObject(
            v, path, "a machining item",
            {{"code", true,
              [&](const Value& c, const std::string& p) {
                  int64_t code = 0;
                  // Codes go up to 4294967295, beyond the range of int, so they are read through
                  // Integer and its 64-bit result rather than through Int.
                  if (!Integer(c, p, 0, UINT32_MAX, "a code from 0 to 4294967295", code)) {
                      return false;
                  }
                  item.code = static_cast<uint32_t>(code);
                  return true;
              }},
             {"diameter", true, [&](const Value& c, const std::string& p) { return Number(c, p, item.diameter); }}});
        if (ok) {
            hole.items.push_back(item);
        }
        return ok;
    }

    // The "id" row has to stay ahead of "segments": the references recorded there copy hole.id,
    // which is set by then wherever "id" stands in the text.
    bool ReadHole(const Value& v, const std::string& path, Drawing& drawing) {
        Hole hole;
        const bool ok = ReadObject(
            v, path, "a hole",
            {{"id", true,
              [&](const Value& c, const std::string& p) {
                  if (!Id(c, p, hole.id)) {
                      return false;
                  }
                  if (!mHoleIds.insert(hole.id).second) {
                      return Fail(c.line, p, "another hole has the id " + std::to_string(hole.id));
                  }
                  return true;
              }},
             {"status", false, [&](const Value& c, const std::string& p) { return Int(c, p, hole.status); }},
             {"segments", false,
              [&](const Value& c, const std::string& p) {
                  return ReadArray(c, p, [&](const Value& item, const std::string& ip) {
                      int id = 0;
                      if (!Id(item, ip, id)) {
                          return false;
                      }
                      hole.segments.push_back(id);
                      // Whether the segment exists and is free is left to the end of Read; here
                      // the id is only checked for its range.
                      mSegmentRefs.push_back({item.line, ip, id, hole.id});
                      return true;
                  });
              }},
             {"items", false,
              [&](const Value& c, const std::string& p) {
                  return ReadArray(c, p,
                                   [&](const Value& item, const std::string& ip) { return ReadItem(item, ip, hole); });
              }},
             {"fault", false,
              [&](const Value& c, const std::string& p) { return Fault(c, p, "read", "segments", hole.fault); }}});
        if (ok) {
            drawing.holes.push_back(std::move(hole));
        }
        return ok;
    }

    // The figure types that have field tables of their own; other type numbers are accepted too.
    static constexpr int kLineType = 1;
    static constexpr int kCircleType = 2;

    std::set<int> mSegmentIds;
    std::set<int> mFigureIds;
    std::set<int> mHoleIds;
    std::vector<SegmentRef> mSegmentRefs;
};

} // namespace

// On failure returns nullopt with the reason in error, from the parser or from the Reader; on
// success error is emptied, so an old message doesn't linger.
std::optional<Drawing> ParseDrawing(std::string_view json, std::string& error) {
    // The parameter json doesn't get in the way of the namespace: a name before :: is looked up
    // among namespaces and types only.
    json::Value root;
    if (!json::Parse(json, root, error)) {
        return std::nullopt;
    }
    Drawing drawing;
    Reader reader;
    if (!reader.Read(root, drawing)) {
        error = reader.error;
        return std::nullopt;
    }
    error.clear();
    return drawing;
}

} // namespace sim
