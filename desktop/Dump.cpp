/*
 * Builds the runner's dump line: dumpLine starts an ordered object, writes the core fields from
 * the running scene, then lets each registered section add its own. Sections live in one list
 * filled during static initialisation, and the flag behind dumpsExpected tells recorders whether
 * to keep items for a later dump. Scene facts come from walking the node tree and testing node
 * types.
 */
#include "desktop/Dump.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Scene.h"
#include "engine/time/Clock.h"
#include "menu/DialogMaskLayer.h"

namespace desktop {
namespace {

// A function-local static is built at first use, so sections registered from other source files
// find it ready whatever order their initialisers run in.
std::vector<std::function<void(Json&)>>& sections() {
  static std::vector<std::function<void(Json&)>> list;
  return list;
}

// Visits the running scene in drawing order.
template <class F>
void walk(engine::Node* node, F&& visit) {
  // A parent is visited before its children, which gives visibleButtons its scene order.
  visit(node);
  for (engine::Node* child : node->getChildren()) walk(child, visit);
}

engine::Node* mainLayer(engine::Scene* scene) {
  if (!scene || scene->getChildrenCount() == 0) return nullptr;
  return scene->getChildren().front();
}

void addCoreFields(Json& dump) {
  engine::Director& director = engine::Director::getInstance();
  dump["time"] = std::round(engine::Clock::shared().gameTime() * 1000) / 1000;
  engine::Scene* scene = director.getRunningScene();
  engine::Node* layer = mainLayer(scene);
  // The first child's class is preferred to the scene's own; with no scene at all the name is
  // empty.
  dump["scene"] = layer ? classNameOf(*layer) : (scene ? classNameOf(*scene) : "");

  Json dialogs = Json::array();
  if (scene) {
    walk(scene, [&](engine::Node* node) {
      for (engine::Node* child : node->getChildren()) {
        // A node counts as a dialog when a direct child is a DialogMaskLayer; the break lists it
        // once however many masks it has.
        if (dynamic_cast<DialogMaskLayer*>(child)) {
          dialogs.push_back(classNameOf(*node));
          break;
        }
      }
    });
  }
  dump["dialogs"] = dialogs;

  Json buttons = Json::array();
  auto round1 = [](float v) { return std::round(v * 10) / 10; };
  for (const ButtonInfo& button : visibleButtons()) {
    buttons.push_back(Json{{"name", button.name},
                           {"x", round1(button.x)},
                           {"y", round1(button.y)},
                           {"w", round1(button.width)},
                           {"h", round1(button.height)}});
  }
  dump["buttons"] = buttons;
}

}  // namespace

std::vector<ButtonInfo> visibleButtons() {
  std::vector<ButtonInfo> found;
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene) return found;
  walk(scene, [&](engine::Node* node) {
    auto* item = dynamic_cast<engine::MenuItem*>(node);
    // An item must sit directly under a Menu; one nested deeper is left out.
    if (!item || !item->isVisibleOnScreen() || !dynamic_cast<engine::Menu*>(item->getParent())) return;
    engine::Rect box = item->getWorldBoundingBox();
    found.push_back({item->getHandlerName(), box.origin.x, box.origin.y, box.size.width, box.size.height});
  });
  return found;
}

namespace {
bool expectingDumps = true;
}  // namespace

void setDumpsExpected(bool expected) { expectingDumps = expected; }
bool dumpsExpected() { return expectingDumps; }

bool addDumpSection(std::function<void(Json&)> fill) {
  sections().push_back(std::move(fill));
  return true;
}

std::string dumpLine() {
  Json dump = Json::object();
  addCoreFields(dump);
  for (const auto& fill : sections()) fill(dump);
  // Bytes that are not valid UTF-8 become replacement characters; the default handler would throw
  // and lose the whole dump.
  return dump.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string className(const void*, const std::type_info& type) {
  int status = 0;
  // The demangled text comes from malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string result = status == 0 && name ? name.get() : type.name();
  auto colon = result.rfind("::");
  return colon == std::string::npos ? result : result.substr(colon + 2);
}

}  // namespace desktop
