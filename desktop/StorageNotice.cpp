/*
 * Asks the shared store for its persistence problem and, if there is one, shows the player a
 * single sentence about it as a toast.
 */
#include "desktop/StorageNotice.h"

#include "app/PlatformBridge.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "engine/storage/KeyValueStore.h"

namespace desktop {
namespace {

using engine::native::StoreProblem;

const char* playerTextFor(StoreProblem problem) {
  switch (problem) {
    case StoreProblem::ReadOnly: return "无法保存进度：存档文件只读";
    case StoreProblem::DiskFull: return "无法保存进度：磁盘已满";
    case StoreProblem::SymbolicLink: return "无法保存进度：存档文件是符号链接";
    case StoreProblem::FolderUnusable: return "无法保存进度：存档文件夹无法使用";
    case StoreProblem::InUse: return "无法保存进度：存档正被其他程序使用";
    // Both fall through to the general text below the switch, so the caller always gets a string.
    case StoreProblem::None:
    case StoreProblem::Unreadable: break;
  }
  return "无法保存进度：存档文件无法读取";
}

}  // namespace

void noticeUnsavedProgress() {
  engine::KeyValueStore& store = engine::KeyValueStore::shared();
  if (store.persistenceProblem().empty()) return;
  // Only the SQLite store can name the kind of problem; for another class the cast gives null and
  // the general text is used.
  auto* native = dynamic_cast<engine::native::SqliteKeyValueStore*>(&store);
  doToastByJni(playerTextFor(native ? native->problemKind() : StoreProblem::Unreadable));
}

}  // namespace desktop
