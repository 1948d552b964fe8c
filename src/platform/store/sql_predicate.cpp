#include "platform/store/sql_predicate.h"

#include "platform/store/short_search.h"
#include "platform/store/text_fold.h"
#include "platform/store/title_lists.h"

namespace qd {
namespace {

constexpr int kSearchFold = kFoldCase | kFoldDiacritics;

using Op = ComparisonOperator;

Op mirrored(Op op) {
  switch (op) {
    case Op::Less: return Op::Greater;
    case Op::LessOrEqual: return Op::GreaterOrEqual;
    case Op::Greater: return Op::Less;
    case Op::GreaterOrEqual: return Op::LessOrEqual;
    default: return op;
  }
}

qsizetype codePointCount(const QString& text) { return text.toUcs4().size(); }

class Compiler {
 public:
  Compiler(const EntityDescription& entity, TitleKeys titleKeys) : entity_(entity), titleKeys_(titleKeys) {}

  // Appends SQL for the predicate and returns true, or returns false (and leaves `out`
  // unusable) when some part cannot compile.
  bool compile(const Predicate& p, SqlFragment& out) {
    switch (p.kind()) {
      case Predicate::Kind::True: out.sql += "1"; return true;
      case Predicate::Kind::False: out.sql += "0"; return true;
      case Predicate::Kind::Not:
        out.sql += "NOT (";
        if (!compile(p.children().front(), out)) return false;
        out.sql += ")";
        return true;
      case Predicate::Kind::And:
      case Predicate::Kind::Or: {
        out.sql += "(";
        const std::vector<Predicate>& children = p.children();
        std::vector<bool> done(children.size(), false);
        for (size_t i = 0; i < children.size(); ++i) {
          if (done[i]) continue;
          if (i > 0) out.sql += p.kind() == Predicate::Kind::And ? " AND " : " OR ";
          if (p.kind() == Predicate::Kind::Or && compileIndexedTexts(children, i, done, out)) continue;
          if (!compile(children[i], out)) return false;
        }
        out.sql += ")";
        return true;
      }
      case Predicate::Kind::Comparison: return compileComparison(p, out);
    }
    return false;
  }

 private:
  const AttributeDescription* storedAttribute(const Expression& e, int* index) const {
    if (!e.isKeyPath() || e.isCount()) return nullptr;
    *index = entity_.indexOf(e.keyPath());
    return *index < 0 ? nullptr : &entity_.attribute(*index);
  }

  // The stored JSON object's text, when `e` is a key list derived from it.
  std::optional<QString> jsonKeyListText(const Expression& e, bool count) const {
    if (!e.isKeyPath() || e.isCount() != count) return std::nullopt;
    const int source = entity_.jsonKeyListSource(e.keyPath());
    if (source < 0) return std::nullopt;
    return QString("CAST(%1 AS TEXT)").arg(quotedIdentifier(entity_.attribute(source).name));
  }

  // `aggregate` over the object's members, only for an object whose values are all
  // Booleans; everything else reads as an empty list, as in memory. CASE keeps json_each
  // from ever seeing text that is no JSON.
  static QString overKeyList(const QString& text, const QString& aggregate) {
    return QString(
               "(CASE WHEN json_valid(%1) AND json_type(%1) = 'object' THEN (SELECT CASE WHEN "
               "total(type NOT IN ('true', 'false')) = 0 THEN %2 ELSE 0 END FROM json_each(%1)) ELSE 0 END)")
        .arg(text, aggregate);
  }

  // "x IN list" and "list.@count op n" over a derived key list.
  std::optional<bool> compileKeyList(const Predicate& p, SqlFragment& out) {
    Op op = p.comparisonOperator();
    if (auto text = jsonKeyListText(p.right(), false); text && !p.left().isKeyPath() && op == Op::In) {
      const Value& member = p.left().constantValue();
      if (!member.isString()) {
        out.sql += "0";
        return true;
      }
      out.sql += overKeyList(*text, "total(key = ? AND type = 'true') > 0");
      out.bindings.push_back(SqlValue::ofText(member.toString().toUtf8()));
      return true;
    }
    const Expression* list = &p.left();
    const Expression* number = &p.right();
    if (!jsonKeyListText(*list, true)) {
      std::swap(list, number);
      op = mirrored(op);
    }
    std::optional<QString> text = jsonKeyListText(*list, true);
    if (!text) return std::nullopt;
    if (number->isKeyPath() || !number->constantValue().isNumber()) return false;
    static const char* const kSymbols[] = {"=", "<>", "<", "<=", ">", ">="};
    if (static_cast<int>(op) > static_cast<int>(Op::GreaterOrEqual)) return false;
    std::optional<SqlValue> bound = toSqlValue(AttributeType::Double, number->constantValue());
    if (!bound) return false;
    out.sql += QString("(%1 %2 ?)").arg(overKeyList(*text, "total(type = 'true')"), kSymbols[static_cast<int>(op)]);
    out.bindings.push_back(*bound);
    return true;
  }

  bool compileComparison(const Predicate& p, SqlFragment& out) {
    if (std::optional<bool> compiled = compileKeyList(p, out)) return *compiled;
    if (std::optional<bool> compiled = compileTitleKey(p, out)) return *compiled;
    int index = -1;
    Op op = p.comparisonOperator();
    const AttributeDescription* attribute = storedAttribute(p.left(), &index);
    Value constant = p.right().constantValue();
    if (attribute && !p.right().isKeyPath()) return compileAttribute(*attribute, op, constant, p.options(), out);
    attribute = storedAttribute(p.right(), &index);
    if (!attribute || p.left().isKeyPath()) return false;
    constant = p.left().constantValue();
    // constant IN attribute: the attribute's text contains the constant.
    if (op == Op::In) return compileAttribute(*attribute, Op::Contains, constant, p.options(), out);
    if (op == Op::BeginsWith || op == Op::EndsWith || op == Op::Contains) return false;
    return compileAttribute(*attribute, mirrored(op), constant, p.options(), out);
  }

  QString column(const AttributeDescription& attribute, int options) const {
    QString name = quotedIdentifier(attribute.name);
    if (attribute.type != AttributeType::String || options == kFoldNone) return name;
    return QString("qd_fold(%1, %2)").arg(name).arg(options);
  }

  // The constant as the column stores it, text folded like the column expression.
  std::optional<SqlValue> bound(const AttributeDescription& attribute, const Value& constant, int options) const {
    if (attribute.type == AttributeType::String && constant.isString())
      return SqlValue::ofText(foldText(constant.toString(), options).toUtf8());
    return toSqlValue(attribute.type, constant);
  }

  bool compileAttribute(const AttributeDescription& attribute, Op op, const Value& constant, int options,
                        SqlFragment& out) {
    if (attribute.type != AttributeType::String) options = kFoldNone;
    QString name = quotedIdentifier(attribute.name);
    QString expression = column(attribute, options);
    if (op == Op::In) return compileIn(attribute, constant, options, out);
    if (constant.isNone()) {
      if (op == Op::Equal) out.sql += name + " IS NULL";
      else if (op == Op::NotEqual) out.sql += name + " IS NOT NULL";
      else out.sql += "0";
      return true;
    }
    std::optional<SqlValue> value = bound(attribute, constant, options);
    if (!value) {
      // Values of different kinds are never equal and have no order.
      out.sql += op == Op::NotEqual ? "1" : "0";
      return true;
    }
    switch (op) {
      case Op::Equal:
        if (options == kSearchFold && attribute.searchable && constant.isString()) {
          // The start index finds the equal folded texts (the "+" keeps SQLite from putting the
          // constant in place of the column, which would hide the indexed expression); the stored
          // folded text of an unset value is empty too.
          const QString folded = foldText(constant.toString(), options);
          out.sql += "(" + name + " IS NOT NULL AND " +
                     foldedCondition(attribute, foldedStartOf("%1") + " = ? AND +%1 = ?") + ")";
          out.bindings.push_back(SqlValue::ofText(startOf(folded).toUtf8()));
        } else if (options != kFoldNone && constant.isString()) {
          // A folded equality reads every row's folded text; the index finds the few that can be equal.
          out.sql += '(';
          if (appendTextIndexFilter(attribute, constant.toString(), out)) out.sql += " AND ";
          out.sql += expression + " IS ?)";
        } else {
          out.sql += expression + " IS ?";
        }
        break;
      case Op::NotEqual: out.sql += expression + " IS NOT ?"; break;
      case Op::Less:
      case Op::LessOrEqual:
      case Op::Greater:
      case Op::GreaterOrEqual: {
        if (attribute.type == AttributeType::Bytes) {
          out.sql += "0";
          return true;
        }
        static const char* const kSymbols[] = {"", "", "<", "<=", ">", ">="};
        out.sql += QString("(%1 IS NOT NULL AND %2 %3 ?)").arg(name, expression, kSymbols[static_cast<int>(op)]);
        break;
      }
      case Op::BeginsWith:
      case Op::EndsWith:
      case Op::Contains: return compileText(attribute, op, constant, options, out);
      case Op::In: break;
    }
    out.bindings.push_back(*value);
    return true;
  }

  bool compileText(const AttributeDescription& attribute, Op op, const Value& constant, int options,
                   SqlFragment& out) {
    if (attribute.type != AttributeType::String || !constant.isString() || constant.toString().isEmpty()) {
      out.sql += "0";  // an empty needle matches nothing, as in memory
      return true;
    }
    QString needle = foldText(constant.toString(), options);
    const bool searchFold = attribute.searchable && options == kSearchFold;
    QString name = quotedIdentifier(attribute.name);
    if (needle.isEmpty()) {
      out.sql += name + " IS NOT NULL";  // a needle of marks alone, none left once folded: in every text
      return true;
    }
    // On the indexes' own folding the match of the text index is the whole answer.
    if (op == Op::Contains && searchFold && appendTextIndexFilter(attribute, needle, out)) return true;
    if (op == Op::BeginsWith && searchFold) {
      appendFoldedStart(attribute, needle, out);
      return true;
    }
    QString expression = column(attribute, options);
    qsizetype length = codePointCount(needle);
    out.sql += '(';
    if (appendTextIndexFilter(attribute, needle, out)) out.sql += " AND ";
    if (searchFold) {
      // ENDSWITH: the stored folded texts of the rows the index names are the whole answer.
      out.sql += foldedRowCondition(attribute, "substr(%1, -" + QString::number(length) + ") = ?") + ')';
      out.bindings.push_back(SqlValue::ofText(needle.toUtf8()));
      return true;
    }
    if (op == Op::BeginsWith)
      out.sql += QString("%1 IS NOT NULL AND substr(%2, 1, %3) = ?").arg(name, expression).arg(length);
    else if (op == Op::EndsWith)
      out.sql += QString("%1 IS NOT NULL AND substr(%2, -%3) = ?").arg(name, expression).arg(length);
    else
      out.sql += QString("%1 IS NOT NULL AND instr(%2, ?) > 0").arg(name, expression);
    out.sql += ')';
    out.bindings.push_back(SqlValue::ofText(needle.toUtf8()));
    return true;
  }

  // A text that matches the needle under any folding holds it folded as the text indexes
  // store their texts, so the trigram index (or for one or two characters the short index)
  // narrows the rows before the exact comparison reads and folds them. False, with nothing
  // appended, where no index can serve: an attribute outside them, or an empty needle.
  bool appendTextIndexFilter(const AttributeDescription& attribute, const QString& needle, SqlFragment& out) const {
    if (!attribute.searchable) return false;
    QString phrase = foldText(needle, kSearchFold);
    const qsizetype length = codePointCount(phrase);
    if (length == 0) return false;
    const bool isShort = length <= kShortIndexLongest;
    if (isShort) phrase = shortIndexTerm(phrase);
    phrase.replace('"', "\"\"");
    out.sql += QString("\"qd_row\" IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)")
                   .arg(quotedIdentifier(isShort ? shortIndexTableName(entity_) : searchTableName(entity_)));
    out.bindings.push_back(SqlValue::ofText((attribute.name + " : \"" + phrase + "\"").toUtf8()));
    return true;
  }

  // As foldedCondition, for the row at hand alone: where an index narrowed the rows already, a
  // lookup of each of them instead of a pass over every stored folded text.
  QString foldedRowCondition(const AttributeDescription& attribute, const QString& condition) const {
    return QString("EXISTS (SELECT 1 FROM %1 AS \"qd_f\" WHERE \"qd_f\".\"qd_row\" = %2.\"qd_row\" AND %3)")
        .arg(quotedIdentifier(foldedTableName(entity_)), quotedIdentifier(entity_.name()),
             condition.arg("\"qd_f\"." + quotedIdentifier(foldedColumnName(attribute))));
  }

  // The first kFoldedStartLength code points of a folded text, as its start index holds it.
  static QString startOf(const QString& folded) {
    const QList<uint> codePoints = folded.toUcs4();
    if (codePoints.size() <= kFoldedStartLength) return folded;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), kFoldedStartLength);
  }

  // The rows whose stored folded text begins with the folded needle, through the start index:
  // a range for a needle it holds whole (every UTF-8 text that begins with the needle sorts at
  // or after it and before it followed by the byte 0xFF, which UTF-8 never holds), else the
  // equal starts with the whole needle checked.
  void appendFoldedStart(const AttributeDescription& attribute, const QString& needle, SqlFragment& out) const {
    const QString start = foldedStartOf("%1");
    const QByteArray utf8 = needle.toUtf8();
    if (codePointCount(needle) <= kFoldedStartLength) {
      out.sql += foldedCondition(attribute, start + " >= ? AND " + start + " < ?");
      out.bindings.push_back(SqlValue::ofText(utf8));
      out.bindings.push_back(SqlValue::ofText(utf8 + '\xFF'));
      return;
    }
    out.sql += foldedCondition(attribute, start + " = ? AND substr(%1, 1, " +
                                              QString::number(codePointCount(needle)) + ") = ?");
    out.bindings.push_back(SqlValue::ofText(startOf(needle).toUtf8()));
    out.bindings.push_back(SqlValue::ofText(utf8));
  }

  // The phrase the index is asked for "attribute CONTAINS[cd] text" on an indexed attribute,
  // where the index answers alone; nothing for other forms.
  std::optional<QString> indexedNeedle(const Predicate& p) const {
    int index = -1;
    if (p.kind() != Predicate::Kind::Comparison || p.comparisonOperator() != Op::Contains ||
        p.options() != kSearchFold || p.right().isKeyPath() || !p.right().constantValue().isString())
      return std::nullopt;
    const AttributeDescription* attribute = storedAttribute(p.left(), &index);
    if (!attribute || !attribute->searchable || attribute->type != AttributeType::String) return std::nullopt;
    // Folded twice, as compileText folds the needle and appendTextIndexFilter its phrase.
    QString needle = foldText(foldText(p.right().constantValue().toString(), kSearchFold), kSearchFold);
    // One or two characters go to the short index, one attribute at a time.
    if (codePointCount(needle) <= kShortIndexLongest) return std::nullopt;
    return needle;
  }

  // In an OR, the indexed attributes searched for the same text as from children[first] on:
  // one match of the index over all their columns, not one per attribute (a search's default
  // keys). False, with nothing appended, where fewer than two such children are there.
  bool compileIndexedTexts(const std::vector<Predicate>& children, size_t first, std::vector<bool>& done,
                           SqlFragment& out) const {
    const std::optional<QString> needle = indexedNeedle(children[first]);
    if (!needle) return false;
    std::vector<size_t> same;
    QStringList columns;
    for (size_t i = first; i < children.size(); ++i) {
      if (done[i] || indexedNeedle(children[i]) != needle) continue;
      same.push_back(i);
      columns << children[i].left().keyPath();
    }
    if (same.size() < 2) return false;
    for (size_t i : same) done[i] = true;
    QString phrase = *needle;
    phrase.replace('"', "\"\"");
    out.sql += QString("\"qd_row\" IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)")
                   .arg(quotedIdentifier(searchTableName(entity_)));
    out.bindings.push_back(SqlValue::ofText(("{" + columns.join(' ') + "} : \"" + phrase + "\"").toUtf8()));
    return true;
  }

  // The rows whose stored folded text of the attribute meets the condition, "%1" in it
  // standing for the column.
  QString foldedCondition(const AttributeDescription& attribute, const QString& condition) const {
    return QString("\"qd_row\" IN (SELECT \"qd_row\" FROM %1 WHERE %2)")
        .arg(quotedIdentifier(foldedTableName(entity_)), condition.arg(quotedIdentifier(foldedColumnName(attribute))));
  }

  bool compileIn(const AttributeDescription& attribute, const Value& collection, int options, SqlFragment& out) {
    if (!collection.isArray()) return false;  // IN over a text: evaluated in memory
    QStringList placeholders;
    bool matchesUnset = false;
    for (const Value& element : collection.toArray()) {
      if (element.isNone()) {
        matchesUnset = true;
        continue;
      }
      if (auto value = bound(attribute, element, options)) {
        placeholders << "?";
        out.bindings.push_back(*value);
      }
    }
    QString name = quotedIdentifier(attribute.name);
    QString members = placeholders.isEmpty()
                          ? "0"
                          : QString("(%1 IS NOT NULL AND %2 IN (%3))")
                                .arg(name, column(attribute, options), placeholders.join(", "));
    out.sql += matchesUnset ? QString("(%1 IS NULL OR %2)").arg(name, members) : members;
    return true;
  }

  // "titleKey op constant". Nullopt when the left side is no title key.
  std::optional<bool> compileTitleKey(const Predicate& p, SqlFragment& out) {
    const TitleKey* key = p.left().isKeyPath() && !p.left().isCount() ? entity_.titleKey(p.left().keyPath()) : nullptr;
    if (!key) return std::nullopt;
    if (titleKeys_ == TitleKeys::InMemory || p.right().isKeyPath()) return false;
    const Op op = p.comparisonOperator();
    const Value& constant = p.right().constantValue();
    const QString source = quotedIdentifier(entity_.attribute(key->source).name);
    if (key->kind == TitleKey::Kind::KeyList) {
      if (std::optional<bool> stored = compileStoredTitleList(p.left().keyPath(), op, constant, p.options(), out))
        return *stored;
      return compileTitleList(*key, op, constant, p.options(), out);
    }
    // The documents whose live target record's title compares so. An unset title and a missing
    // record both read as nil, so where nil matches the condition is the negation of the
    // documents whose title fails it.
    const Predicate title = Predicate::compare(QStringLiteral("title"), op, constant, p.options());
    const bool nilMatches = compareValues(Value(), op, constant, p.options());
    Compiler target(*key->target, TitleKeys::InSql);
    out.sql += QString("%1(%2 IS NOT NULL AND %2 IN (SELECT \"uid\" FROM %3 WHERE \"uid\" IS NOT NULL AND ")
                   .arg(nilMatches ? "NOT " : "", source, quotedIdentifier(key->target->name()));
    if (!target.compile(livePredicate().andWith(nilMatches ? Predicate::notPredicate(title) : title), out))
      return false;
    out.sql += "))";
    return true;
  }

  // On the folding of the store's table of joined titles (title_lists.h) the condition reads
  // its entries; a row without one has empty joined titles. Nullopt for other forms.
  std::optional<bool> compileStoredTitleList(const QString& key, Op op, const Value& constant, int options,
                                             SqlFragment& out) {
    if (options != titleListFolding() || !constant.isString() || op == Op::In) return std::nullopt;
    AttributeDescription joined;
    joined.name = QLatin1String(kTitleListColumn);
    SqlFragment condition;
    const Value folded(foldText(constant.toString(), options));
    // A needle of marks alone, nothing once folded, is in every text: left to the joining form.
    if (folded.toString().isEmpty()) return std::nullopt;
    if (!compileAttribute(joined, op, folded, kFoldNone, condition)) return false;
    const bool emptyMatches = compareValues(Value(QString()), op, constant, options);
    out.sql += QString("(\"qd_row\" %1IN (SELECT \"qd_row\" FROM %2 WHERE %3(%4)))")
                   .arg(emptyMatches ? "NOT " : "", quotedIdentifier(titleListTableName(entity_, key)),
                        emptyMatches ? "NOT " : "", condition.sql);
    out.bindings.insert(out.bindings.end(), condition.bindings.begin(), condition.bindings.end());
    return true;
  }

  // The joined titles depend only on the stored key list's text: they are made once for each
  // distinct text in the table, and the rows are matched by their text. Joining is the costly
  // part, so a text search first asks for a tag that can hold the match (candidateTags).
  bool compileTitleList(const TitleKey& key, Op op, const Value& constant, int options, SqlFragment& out) {
    const QString source = quotedIdentifier(entity_.attribute(key.source).name);
    const QString text = QStringLiteral("\"qd_k\"");
    Compiler target(*key.target, TitleKeys::InSql);
    SqlFragment live, candidates, condition;
    if (!target.compile(livePredicate(), live)) return false;
    AttributeDescription joined;
    joined.name = QStringLiteral("qd_j");
    if (!compileAttribute(joined, op, constant, options, condition)) return false;
    const std::optional<Predicate> candidate = candidateTags(op, constant, options);
    if (candidate && !target.compile(livePredicate().andWith(*candidate), candidates)) return false;
    const QString emptyMatches = compareValues(Value(QString()), op, constant, options) ? "1" : "0";
    const QString table = quotedIdentifier(key.target->name());
    out.sql += QString("(CASE WHEN %1 IS NULL THEN %2 ELSE CAST(%1 AS TEXT) IN (SELECT %3 FROM (SELECT DISTINCT "
                       "CAST(%1 AS TEXT) AS %3 FROM %4 WHERE %1 IS NOT NULL) WHERE ")
                   .arg(source, emptyMatches, text, quotedIdentifier(entity_.name()));
    if (candidate) {
      // Without escapes in the text a key is there only where its uid is.
      out.sql += QString("(instr(%1, '\\') > 0 OR EXISTS (SELECT 1 FROM %2 WHERE \"uid\" IS NOT NULL AND "
                         "instr(%1, \"uid\") > 0 AND %3)) AND ")
                     .arg(text, table, candidates.sql);
      out.bindings.insert(out.bindings.end(), candidates.bindings.begin(), candidates.bindings.end());
    }
    out.sql += QString("CASE WHEN json_valid(%1) AND json_type(%1) = 'object' AND (SELECT total(type NOT IN "
                       "('true', 'false')) FROM json_each(%1)) = 0 THEN ")
                   .arg(text);
    out.sql += QString("(SELECT %1 FROM (SELECT (SELECT coalesce(group_concat(\"title\", ', '), '') FROM (SELECT "
                       "\"title\" FROM %2 WHERE \"uid\" IN (SELECT key FROM json_each(%3) WHERE type = 'true') AND "
                       "\"title\" IS NOT NULL AND %4 ORDER BY \"title\" COLLATE qd_localized_ci)) AS \"qd_j\")) ELSE %5 "
                       "END) END)")
                   .arg(condition.sql, table, text, live.sql, emptyMatches);
    // In the order of their places: the condition on the joined text comes before the join.
    out.bindings.insert(out.bindings.end(), condition.bindings.begin(), condition.bindings.end());
    out.bindings.insert(out.bindings.end(), live.bindings.begin(), live.bindings.end());
    return true;
  }

  // A condition on single titles that some title of a joined list meets whenever the list
  // begins with or contains the text; none when there is no such shortcut. Without a comma the
  // text cannot reach over a separator ", ", except as its blank followed by a title's start.
  static std::optional<Predicate> candidateTags(Op op, const Value& constant, int options) {
    if ((op != Op::BeginsWith && op != Op::Contains) || !constant.isString()) return std::nullopt;
    const QString needle = foldText(constant.toString(), options);
    if (needle.isEmpty() || needle.contains(QLatin1Char(','))) return std::nullopt;
    const QString title = QStringLiteral("title");
    Predicate within = Predicate::compare(title, op, constant, options);
    if (op == Op::Contains && needle.startsWith(QLatin1Char(' ')) && needle.size() > 1)
      within = within.orWith(Predicate::compare(title, Op::BeginsWith, Value(needle.mid(1)), options));
    else if (op == Op::Contains && needle == QStringLiteral(" "))
      within = Predicate::truePredicate();
    return within;
  }

  // The records a title key shows.
  static const Predicate& livePredicate() {
    static const Predicate live = Predicate::compare(QStringLiteral("deleted_"), Op::NotEqual, Value(true));
    return live;
  }

  const EntityDescription& entity_;
  TitleKeys titleKeys_;
};

}  // namespace

QString quotedIdentifier(const QString& name) {
  QString escaped = name;
  escaped.replace('"', "\"\"");
  return '"' + escaped + '"';
}

QString searchTableName(const EntityDescription& entity) { return entity.name() + "_search"; }

QString foldedTableName(const EntityDescription& entity) { return entity.name() + "_folded"; }

// Not the attribute's own name: a statement naming that reads the attribute's table.
QString foldedColumnName(const AttributeDescription& attribute) { return attribute.name + "_folded"; }

QString searchableText(const Value& value) {
  return value.isString() ? foldText(value.toString(), kSearchFold) : QString();
}

CompiledPredicate compilePredicate(const std::optional<Predicate>& predicate, const EntityDescription& entity,
                                   TitleKeys titleKeys) {
  CompiledPredicate result;
  result.where.sql = "1";
  if (!predicate) return result;
  std::vector<Predicate> conjuncts =
      predicate->kind() == Predicate::Kind::And ? predicate->children() : std::vector<Predicate>{*predicate};
  std::vector<Predicate> compiled, remaining;
  SqlFragment where;
  Compiler compiler(entity, titleKeys);
  for (const Predicate& conjunct : conjuncts) {
    SqlFragment part;
    if (compiler.compile(conjunct, part)) {
      where.sql += (where.sql.isEmpty() ? "" : " AND ") + part.sql;
      where.bindings.insert(where.bindings.end(), part.bindings.begin(), part.bindings.end());
      compiled.push_back(conjunct);
    } else {
      remaining.push_back(conjunct);
    }
  }
  if (!compiled.empty()) {
    result.where = std::move(where);
    result.sqlPart = Predicate::andPredicate(std::move(compiled));
  }
  if (!remaining.empty()) result.remainder = Predicate::andPredicate(std::move(remaining));
  return result;
}

namespace {

// The column, or the subquery giving the referenced record's value, and its type.
std::optional<std::pair<QString, AttributeType>> sortTerm(const SortDescriptor& descriptor,
                                                          const EntityDescription& entity, const ObjectModel& model) {
  const int index = entity.indexOf(descriptor.key);
  if (index < 0) return std::nullopt;
  if (descriptor.referencedEntity.isEmpty())
    return std::pair{quotedIdentifier(descriptor.key), entity.attribute(index).type};
  const EntityDescription* referenced = model.entity(descriptor.referencedEntity);
  const int value = referenced ? referenced->indexOf(descriptor.referencedKey) : -1;
  if (value < 0 || referenced->indexOf(u"uid") < 0) return std::nullopt;
  // uid is unique, so the subquery gives one value at most.
  const QString term = QString("(SELECT r.%1 FROM %2 AS r WHERE r.\"uid\" = %3.%4)")
                           .arg(quotedIdentifier(descriptor.referencedKey), quotedIdentifier(referenced->name()),
                                quotedIdentifier(entity.name()), quotedIdentifier(descriptor.key));
  return std::pair{term, referenced->attribute(value).type};
}

}  // namespace

std::optional<QString> compileSortOrder(const std::vector<SortDescriptor>& sort, const EntityDescription& entity,
                                        const ObjectModel& model) {
  QStringList terms;
  for (const SortDescriptor& descriptor : sort) {
    std::optional<std::pair<QString, AttributeType>> column = sortTerm(descriptor, entity, model);
    if (!column) return std::nullopt;
    QString term = column->first;
    if (column->second == AttributeType::String) {
      if (descriptor.comparison == SortDescriptor::Comparison::Localized) term += " COLLATE qd_localized";
      if (descriptor.comparison == SortDescriptor::Comparison::LocalizedCaseInsensitive)
        term += " COLLATE qd_localized_ci";
    }
    terms << term + (descriptor.ascending ? " ASC" : " DESC");
  }
  terms << "\"qd_row\" ASC";
  return terms.join(", ");
}

QString compileGrouping(const std::vector<int>& attributes, const EntityDescription& entity) {
  QStringList terms;
  for (int index : attributes) terms << "+" + quotedIdentifier(entity.attribute(index).name);
  return terms.join(", ");
}

}  // namespace qd
