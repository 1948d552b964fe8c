// SidebarModel: the sidebar's nodes as an item model for the outline. A new content is merged
// into the shown one by uid, level by level: rows are removed, inserted and moved, rows that
// stay get the new node and a dataChanged. The model never resets, so a row whose uid stays
// keeps its index, and with it the view's selection, expansion, scroll and open editor.
//
// Titles of record nodes are edited in place: setData stores the record's title and saves
// the context. Drops take the application's own item type only. Main thread only.

#ifndef QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_MODEL_H_
#define QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_MODEL_H_

#include "window/sidebar/tree_object.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>

namespace qd {

class BaseSchema;
class ObjectContext;

class SidebarModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Role { BadgeRole = Qt::UserRole + 1, UidRole, ArchivedRole };

  explicit SidebarModel(QObject* parent = nullptr);
  ~SidebarModel() override;

  // The context the nodes' records live in (the library's main context); nothing: none.
  using ContextSource = std::function<ObjectContext*()>;
  void setContextSource(ContextSource source) { contextSource_ = std::move(source); }

  void setContent(const TreeContent& content);
  TreeObjectPtr nodeForIndex(const QModelIndex& index) const;
  QModelIndex indexForUID(const QString& uid) const;
  // The record a node stands for, when it still exists.
  std::shared_ptr<BaseSchema> recordOf(const TreeObject& node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  struct Item;
  Item* itemOf(const QModelIndex& index) const;
  QModelIndex indexOf(Item* item) const;
  // A drop on a row goes to that row's node; between rows, to the node of the parent.
  TreeObjectPtr dropTarget(int row, const QModelIndex& parent) const;
  void merge(Item& parent, const TreeContent& content);

  std::unique_ptr<Item> root_;
  ContextSource contextSource_;
};

}  // namespace qd

#endif  // QUILLDESK_WINDOW_SIDEBAR_SIDEBAR_MODEL_H_
