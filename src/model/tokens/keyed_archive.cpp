/*
 * Turns the bytes of a keyed archive into a plain value tree. readKeyedArchive checks the envelope
 * and hands the root's uid to a Resolver, whose resolve deals with range, reuse, cycles and depth.
 * object then chooses by class between array, string and token, which call resolve again one level
 * deeper for what they refer to. The first refusal leaves its reason in problem_ and travels up as
 * an empty result.
 */
#include "model/tokens/keyed_archive.h"

#include "foundation/binary_property_list.h"
#include "model/tokens/vx_token_kinds.h"

#include <vector>

namespace qd {
namespace {

// A template nests three objects deep (its array, a token, a member's string); the bound
// leaves room and keeps a chain of objects from exhausting the stack.
constexpr int kMaxDepth = 32;
constexpr int64_t kArchiveVersion = 100000;

const QString kClassMember = QStringLiteral("$class");
// A token's members, named alike in the archive and in ledra_data's JSON form (where the
// kind stands in "class").
const QString kTokenMembers[] = {QStringLiteral("title"), QStringLiteral("key"), QStringLiteral("option")};

// The uid a value is the textual form of.
std::optional<int64_t> uidOf(const Value& value) {
  // An object with a second member is no uid, even when it holds an integer under the uid key.
  if (!value.isObject() || value.size() != 1) return std::nullopt;
  const Value& index = value[kPropertyListUidKey];
  if (!index.isInt()) return std::nullopt;
  return index.toInt();
}

// Serves one archive and one root. It keeps a reference to the objects, so the array must outlive
// it; states_ and values_ run parallel to that array by uid. After a refusal the objects on the
// path stay marked Reading, so the instance cannot be used for another attempt.
class Resolver {
 public:
  explicit Resolver(const ValueArray& objects)
      : objects_(objects), states_(objects.size(), State::Unread), values_(objects.size()) {}

  // The object a uid value refers to, resolved.
  std::optional<Value> resolve(const Value& reference, int depth) {
    const std::optional<int64_t> uid = uidOf(reference);
    if (!uid) return refuse(QStringLiteral("a reference that is no uid"));
    // Checked before the uid becomes an index: with 5 objects, 0 to 4 pass.
    if (*uid < 0 || uint64_t(*uid) >= objects_.size())
      return refuse(QStringLiteral("uid %1 outside the %2 objects").arg(*uid).arg(objects_.size()));
    const size_t index = size_t(*uid);
    // Uid 0 is "$null", the archive's nil.
    if (index == 0) return Value::null();
    // Two tokens that share one title string reach it twice; the second time gets the kept value.
    // That recurses no further, so it comes before the depth test.
    if (states_[index] == State::Read) return values_[index];
    // Reached, for example, by an array that lists its own uid among its elements.
    if (states_[index] == State::Reading) return refuse(QStringLiteral("object %1 refers to itself").arg(index));
    // The root is at depth 0, so depth 32 still passes and 33 is refused.
    if (depth > kMaxDepth) return refuse(QStringLiteral("objects nested too deeply"));
    // Set before descending. Without the mark a cycle would run on to the depth bound and be
    // reported as deep nesting.
    states_[index] = State::Reading;
    std::optional<Value> value = object(objects_[index], depth);
    if (!value) return std::nullopt;
    states_[index] = State::Read;
    values_[index] = *value;
    return value;
  }

  const QString& problem() const { return problem_; }

 private:
  enum class State { Unread, Reading, Read };

  // A string may stand in the archive bare; anything else needs a class, which decides how its
  // members are read.
  std::optional<Value> object(const Value& stored, int depth) {
    if (stored.isString()) return stored;
    if (!stored.isObject() || !stored.contains(kClassMember))
      return refuse(QStringLiteral("an object that is neither a string nor of a class"));
    const std::optional<QString> className = classNameOf(stored[kClassMember]);
    if (!className) return std::nullopt;
    if (*className == QLatin1String("NSArray") || *className == QLatin1String("NSMutableArray"))
      return array(stored, depth);
    if (*className == QLatin1String("NSString") || *className == QLatin1String("NSMutableString"))
      return string(stored, depth);
    if (isTokenClassName(*className)) return token(*className, stored, depth);
    return refuse(QStringLiteral("an object of the unknown class \"%1\"").arg(*className));
  }

  // Class objects are read straight from "$objects": they refer to nothing.
  std::optional<QString> classNameOf(const Value& reference) {
    const std::optional<int64_t> uid = uidOf(reference);
    // Uid 0 is refused here, though resolve accepts it: nil can stand for a value but not for a
    // class.
    if (!uid || *uid <= 0 || uint64_t(*uid) >= objects_.size()) {
      refuse(QStringLiteral("a class reference outside the objects"));
      return std::nullopt;
    }
    const Value& name = objects_[size_t(*uid)][QStringLiteral("$classname")];
    if (!name.isString()) {
      refuse(QStringLiteral("a class without a name"));
      return std::nullopt;
    }
    return name.toString();
  }

  // An element with uid 0 stays in the array as null, unlike a token's member. Dropping it would
  // hide a gap; ledra_data refuses such an element.
  std::optional<Value> array(const Value& stored, int depth) {
    const Value& references = stored[QStringLiteral("NS.objects")];
    if (!references.isArray()) return refuse(QStringLiteral("an array without its objects"));
    ValueArray elements;
    elements.reserve(references.size());
    for (const Value& reference : references.toArray()) {
      std::optional<Value> element = resolve(reference, depth + 1);
      if (!element) return std::nullopt;
      elements.push_back(std::move(*element));
    }
    return Value(std::move(elements));
  }

  // The text stands in the object itself, or in an object of its own.
  std::optional<Value> string(const Value& stored, int depth) {
    const Value& text = stored[QStringLiteral("NS.string")];
    if (text.isString()) return text;
    if (!uidOf(text)) return refuse(QStringLiteral("a string without its text"));
    std::optional<Value> resolved = resolve(text, depth + 1);
    // Uid 0 resolves to null and is refused here as well. A reference to another string object
    // passes, since that has already become plain text.
    if (resolved && !resolved->isString()) return refuse(QStringLiteral("a string whose text is no text"));
    return resolved;
  }

  // Members that are no text stay as they are resolved: ledra_data refuses them.
  std::optional<Value> token(const QString& className, const Value& stored, int depth) {
    // The kind moves from the class object into the "class" member, where tokenFromArchive looks
    // for it.
    ValueObject token{{QStringLiteral("class"), Value(className)}};
    for (const QString& name : kTokenMembers) {
      const Value& reference = stored[name];
      if (reference.isMissing()) continue;
      std::optional<Value> member = resolve(reference, depth + 1);
      if (!member) return std::nullopt;
      // A member that is nil is left out, so the reader treats it like an absent one; a title then
      // gets its default.
      if (!member->isNull()) token[name] = std::move(*member);
    }
    return Value(std::move(token));
  }

  // Returns nothing so that callers can refuse in one statement. Callers pass an empty result on
  // without refusing again, which keeps the innermost reason.
  std::optional<Value> refuse(const QString& why) {
    problem_ = why;
    return std::nullopt;
  }

  const ValueArray& objects_;
  std::vector<State> states_;
  std::vector<Value> values_;
  QString problem_;
};

// Callers that do not want the reason may pass a null error.
std::optional<Value> fail(QString* error, const QString& why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

// Tells only the container: another binary property list passes here and is refused with a reason
// by readKeyedArchive.
bool looksLikeKeyedArchive(const QByteArray& bytes) { return isBinaryPropertyList(bytes); }

std::optional<Value> readKeyedArchive(const QByteArray& bytes, QString* error) {
  QString problem;
  const std::optional<Value> plist = readBinaryPropertyList(bytes, &problem);
  if (!plist) return fail(error, QStringLiteral("no binary property list: ") + problem);
  if ((*plist)[QStringLiteral("$archiver")] != Value("NSKeyedArchiver"))
    return fail(error, QStringLiteral("no keyed archive"));
  if ((*plist)[QStringLiteral("$version")] != Value(kArchiveVersion))
    return fail(error, QStringLiteral("a keyed archive of another version"));
  const Value& objects = (*plist)[QStringLiteral("$objects")];
  // The first object has to be "$null" because resolve takes uid 0 for nil without looking at the
  // entry.
  if (!objects.isArray() || objects.at(0) != Value("$null"))
    return fail(error, QStringLiteral("a keyed archive without its objects"));
  const Value& root = (*plist)[QStringLiteral("$top")][QStringLiteral("root")];
  if (root.isMissing()) return fail(error, QStringLiteral("a keyed archive without a root"));
  Resolver resolver(objects.toArray());
  // A root of uid 0 succeeds with a null value; it is fromArchive in ledra_data that refuses it.
  std::optional<Value> value = resolver.resolve(root, 0);
  if (!value) return fail(error, resolver.problem());
  return value;
}

}  // namespace qd
