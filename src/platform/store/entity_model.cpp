/*
 * Turns the JSON text of a model into entity descriptions and answers lookups by name in them.
 * fromJson reads the entities in one pass, in the order of the text: an entity starts from a copy
 * of its parent's attributes, so a parent has to stand before its children. Title keys are
 * resolved in a second pass, as they point at other finished entities. The first error stops the
 * reading with a message and no model. What shapes the tables is gathered on the way into a text
 * whose digest becomes the version. shared runs all this once and keeps the result.
 */
#include "platform/store/entity_model.h"

#include "platform/kit/log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <tuple>

// Resources of a static library are registered by hand, outside any namespace.
static void initModelResource() { Q_INIT_RESOURCE(model); }

namespace qd {
namespace {

// Names match exactly, case included. A type absent from the JSON arrives as an empty string and
// gives nullopt like an unknown one.
std::optional<AttributeType> attributeTypeNamed(const QString& name) {
  static const QHash<QString, AttributeType> kTypes = {
      {"string", AttributeType::String}, {"bool", AttributeType::Bool},     {"int16", AttributeType::Int16},
      {"int64", AttributeType::Int64},   {"float", AttributeType::Float},   {"double", AttributeType::Double},
      {"decimal", AttributeType::Decimal}, {"date", AttributeType::Date}, {"bytes", AttributeType::Bytes}};
  auto it = kTypes.find(name);
  if (it == kTypes.end()) return std::nullopt;
  return *it;
}

// Strings, dates and bytes fall through to the missing value, which readAttribute takes as the
// sign that the type cannot be scalar.
Value scalarDefault(AttributeType type) {
  switch (type) {
    case AttributeType::Bool: return Value(false);
    case AttributeType::Int16:
    case AttributeType::Int64: return Value(int64_t{0});
    case AttributeType::Float:
    case AttributeType::Double: return Value(0.0);
    case AttributeType::Decimal: return Value(Decimal());
    default: return {};
  }
}

// Names become SQL identifiers (always quoted as well), so the model may use only these.
bool isPlainIdentifier(const QString& name) {
  // The first character must be a letter, so an empty name fails; "deleted_" passes and "_deleted"
  // does not.
  static const QRegularExpression kIdentifier("^[A-Za-z][A-Za-z0-9_]*$");
  return kIdentifier.match(name).hasMatch();
}

// Name and type are required; a flag that is absent from the JSON reads as false.
std::optional<AttributeDescription> readAttribute(const QJsonObject& json, QString* error) {
  AttributeDescription attribute;
  attribute.name = json.value("name").toString();
  auto type = attributeTypeNamed(json.value("type").toString());
  if (!isPlainIdentifier(attribute.name) || !type) {
    *error = QString("attribute \"%1\" has no valid name or type").arg(attribute.name);
    return std::nullopt;
  }
  attribute.type = *type;
  attribute.scalar = json.value("scalar").toBool();
  // "indexed" holds either true or the string "unique". toBool() of a string is false, so "unique"
  // has to switch on indexed as well.
  attribute.unique = json.value("indexed").toString() == "unique";
  attribute.indexed = attribute.unique || json.value("indexed").toBool();
  attribute.large = json.value("large").toBool();
  if (attribute.scalar) attribute.defaultValue = scalarDefault(attribute.type);
  // A missing default here means the type has no scalar form: a "date" with "scalar": true is
  // refused.
  if (attribute.scalar && attribute.defaultValue.isMissing()) {
    *error = QString("attribute \"%1\" cannot be scalar").arg(attribute.name);
    return std::nullopt;
  }
  return attribute;
}

}  // namespace

EntityDescription::EntityDescription(QString name, std::vector<AttributeDescription> attributes)
    : name_(std::move(name)), attributes_(std::move(attributes)) {
  // An attribute's position in the list is its index everywhere else, so the order must not change
  // after this. Of two equal names the later would win; fromJson refuses them before it gets here.
  for (int i = 0; i < attributeCount(); ++i) indexByName_.insert(attributes_[i].name, i);
}

int EntityDescription::indexOf(QStringView name) const { return indexOf(name.toString()); }

int EntityDescription::indexOf(const QString& name) const {
  auto it = indexByName_.constFind(name);
  return it == indexByName_.constEnd() ? -1 : *it;
}

// QJsonObject iterates in key order, which gives the list its order: {"b":true,"a":true,"c":false}
// becomes [a, b]. Text that does not parse gives an empty object and so an empty list.
Value jsonKeyListValue(const Value& stored) {
  const QByteArray text = stored.isString() ? stored.toString().toUtf8() : stored.toBytes();
  const QJsonDocument document = QJsonDocument::fromJson(text);
  ValueArray keys;
  const QJsonObject flags = document.object();
  for (auto it = flags.begin(); it != flags.end(); ++it) {
    // One value that is no Boolean empties the whole list, keys already collected included:
    // {"a":true,"b":1} gives [].
    if (!it.value().isBool()) return Value(ValueArray{});
    if (it.value().toBool()) keys.push_back(Value(it.key()));
  }
  return Value(std::move(keys));
}

int EntityDescription::jsonKeyListSource(QStringView key) const {
  auto it = jsonKeyLists_.constFind(key.toString());
  return it == jsonKeyLists_.constEnd() ? -1 : *it;
}

// The pointer leads into the entity's own map, which is filled while the model loads and not
// changed afterwards.
const TitleKey* EntityDescription::titleKey(QStringView key) const {
  auto it = titleKeys_.constFind(key.toString());
  return it == titleKeys_.constEnd() ? nullptr : &*it;
}

bool EntityDescription::hasSearchableAttributes() const {
  for (const auto& attribute : attributes_)
    if (attribute.searchable) return true;
  return false;
}

std::shared_ptr<const ObjectModel> ObjectModel::fromJson(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (!document.isObject()) {
    *error = "model is no JSON object: " + parseError.errorString();
    return nullptr;
  }
  std::shared_ptr<ObjectModel> model(new ObjectModel);
  // Holds the full list of each entity read so far, inherited attributes included, so a grandchild
  // needs to look no further than its parent. Abstract entities are found here and not in the
  // finished model.
  QHash<QString, std::vector<AttributeDescription>> attributesByEntity;
  QByteArray schemaText;
  // Title keys name entities that may come later; they are resolved once all are read.
  std::vector<std::tuple<EntityDescription*, QString, QJsonObject>> titleKeys;
  for (const QJsonValue& entityValue : document.object().value("entities").toArray()) {
    QJsonObject entityJson = entityValue.toObject();
    QString name = entityJson.value("name").toString();
    QString parent = entityJson.value("parent").toString();
    // An entity naming itself as parent is refused too, since its own name is not entered yet.
    if (!isPlainIdentifier(name) || attributesByEntity.contains(name) ||
        (!parent.isEmpty() && !attributesByEntity.contains(parent))) {
      *error = QString("entity \"%1\" has no valid name or an unknown parent").arg(name);
      return nullptr;
    }
    // Inherited attributes come first and so keep the indexes they have in the parent. Without a
    // parent the lookup gives an empty list.
    std::vector<AttributeDescription> attributes = attributesByEntity.value(parent);
    for (const QJsonValue& attributeValue : entityJson.value("attributes").toArray()) {
      auto attribute = readAttribute(attributeValue.toObject(), error);
      if (!attribute) return nullptr;
      attributes.push_back(*attribute);
    }
    // Checked over the combined list, so an entity cannot declare an inherited attribute again.
    QStringList seen;
    for (auto& attribute : attributes) {
      if (seen.contains(attribute.name)) {
        *error = QString("entity \"%1\" has two attributes \"%2\"").arg(name, attribute.name);
        return nullptr;
      }
      seen << attribute.name;
    }
    // An inherited attribute can be made searchable here: the flag is set on this entity's copy,
    // leaves the parent as it is, and passes on to children read later.
    for (const QJsonValue& searchable : entityJson.value("searchable").toArray()) {
      auto it = std::find_if(attributes.begin(), attributes.end(),
                             [&](const auto& a) { return a.name == searchable.toString(); });
      if (it == attributes.end() || it->type != AttributeType::String) {
        *error = QString("entity \"%1\" cannot search \"%2\"").arg(name, searchable.toString());
        return nullptr;
      }
      it->searchable = true;
    }
    // Entered before abstract entities are skipped, or their children would not find them, and
    // before the list is moved into the description.
    attributesByEntity.insert(name, attributes);
    if (entityJson.value("abstract").toBool()) continue;
    // An entity Note with one searchable string title adds "Note(title:0:00001,)". The type goes
    // in as its number in AttributeType, so reordering that enum, the attributes or the entities
    // changes the version.
    schemaText += name.toUtf8() + '(';
    for (const auto& a : attributes)
      schemaText += QString("%1:%2:%3%4%5%6%7,")
                        .arg(a.name)
                        .arg(static_cast<int>(a.type))
                        .arg(a.scalar)
                        .arg(a.indexed)
                        .arg(a.unique)
                        .arg(a.large)
                        .arg(a.searchable)
                        .toUtf8();
    schemaText += ')';
    auto entity = std::make_unique<EntityDescription>(name, std::move(attributes));
    // Derived keys shape no table, so they stay out of the schema text.
    const QJsonObject keyLists = entityJson.value("jsonKeyLists").toObject();
    // An unknown source is given the type Bool, which fits no key list, so one test refuses both a
    // wrong name and a wrong type.
    for (auto it = keyLists.begin(); it != keyLists.end(); ++it) {
      const int source = entity->indexOf(it.value().toString());
      const auto type = source < 0 ? AttributeType::Bool : entity->attribute(source).type;
      if (type != AttributeType::Bytes && type != AttributeType::String) {
        *error = QString("entity \"%1\" cannot list the keys of \"%2\"").arg(name, it.value().toString());
        return nullptr;
      }
      entity->jsonKeyLists_.insert(it.key(), source);
    }
    for (const QJsonValue& indexValue : entityJson.value("scanIndexes").toArray()) {
      QStringList columns;
      for (const QJsonValue& column : indexValue.toArray()) {
        const int attribute = entity->indexOf(column.toString());
        // An index stores copies of its columns, so a large attribute may not be one of them.
        if (attribute < 0 || entity->attribute(attribute).large) {
          *error = QString("entity \"%1\" cannot index \"%2\"").arg(name, column.toString());
          return nullptr;
        }
        columns << column.toString();
      }
      if (!columns.isEmpty()) entity->scanIndexes_.push_back(columns);
    }
    // The raw pointer stays good when the unique_ptr moves into the model below, since the
    // description itself does not move.
    const QJsonObject titles = entityJson.value("titleKeys").toObject();
    for (auto it = titles.begin(); it != titles.end(); ++it)
      titleKeys.emplace_back(entity.get(), it.key(), it.value().toObject());
    // Taken before the entity is added, so it equals its position in entities_. Abstract entities
    // use up no number.
    entity->index_ = static_cast<int>(model->entities_.size());
    model->entities_.push_back(std::move(entity));
  }
  // A model of abstract entities alone ends here as well.
  if (model->entities_.empty()) {
    *error = "model has no entities";
    return nullptr;
  }
  for (const auto& [entity, key, json] : titleKeys) {
    TitleKey titleKey;
    titleKey.kind = json.contains("keyList") ? TitleKey::Kind::KeyList : TitleKey::Kind::Reference;
    const QString source = json.value(titleKey.kind == TitleKey::Kind::KeyList ? "keyList" : "reference").toString();
    titleKey.source = entity->indexOf(source);
    // The lookup covers the entities that have a table, so an abstract target comes out null and
    // is refused below.
    titleKey.target = model->entity(json.value("entity").toString());
    const auto sourceType = titleKey.source < 0 ? AttributeType::Bool : entity->attribute(titleKey.source).type;
    const bool sourceFits = titleKey.kind == TitleKey::Kind::KeyList
                                ? sourceType == AttributeType::Bytes || sourceType == AttributeType::String
                                : sourceType == AttributeType::String;
    // Dereferences the target, so the condition below has to test it for null before calling this.
    const auto hasText = [&](const char* name) {
      const int index = titleKey.target->indexOf(QString::fromLatin1(name));
      return index >= 0 && titleKey.target->attribute(index).type == AttributeType::String;
    };
    const int deleted = titleKey.target ? titleKey.target->indexOf(u"deleted_") : -1;
    if (!sourceFits || !titleKey.target || !hasText("uid") || !hasText("title") || deleted < 0 ||
        titleKey.target->attribute(deleted).type != AttributeType::Bool) {
      *error = QString("entity \"%1\" cannot show titles as \"%2\"").arg(entity->name(), key);
      return nullptr;
    }
    entity->titleKeys_.insert(key, titleKey);
  }
  // Covers schemaText alone: a change to key lists, scan indexes or title keys leaves the version
  // as it was.
  model->version_ = QString::fromLatin1(QCryptographicHash::hash(schemaText, QCryptographicHash::Sha256).toHex());
  return model;
}

// Threads that arrive during the first call wait until it is done. qFatal ends the process on
// failure, so what is returned is not null.
std::shared_ptr<const ObjectModel> ObjectModel::shared() {
  static std::shared_ptr<const ObjectModel> model;
  static std::once_flag once;
  std::call_once(once, [] {
    initModelResource();
    QFile file(":/model/model.json");
    if (!file.open(QIODevice::ReadOnly)) {
      LumoLog::shared().logLevel(kLogError, __FILE__, __func__, __LINE__, std::nullopt,
                                 "Error finding model in bundle");
      qFatal("Error finding model in bundle");
    }
    QString error;
    model = fromJson(file.readAll(), &error);
    if (!model) {
      LumoLog::shared().logLevel(kLogError, __FILE__, __func__, __LINE__, std::nullopt,
                                 "Error loading model from bundle at " + file.fileName() + ": " + error);
      qFatal("Error loading model from bundle");
    }
  });
  return model;
}

const EntityDescription* ObjectModel::entity(QStringView name) const {
  for (const auto& entity : entities_)
    if (entity->name() == name) return entity.get();
  return nullptr;
}

}  // namespace qd
