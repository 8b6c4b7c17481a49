// Self-update: whether it runs, its state and the run-event callback.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/webview.hpp"
#include "result.hpp"

namespace mw {

// The update component as the handler sees it; callable from any thread.
class UpdateControl {
public:
    virtual ~UpdateControl() = default;
    virtual nlohmann::json status() = 0;
    virtual Status install() = 0;
    virtual void later() = 0;
};

class UpdateState;

// MW_DESKTOP_UPDATES "0" off, "1" on, otherwise on only for an installed copy.
bool updates_enabled();

std::shared_ptr<UpdateState> update_state_new(std::string current_version, std::filesystem::path data_dir);
std::shared_ptr<UpdateControl> as_update_control(const std::shared_ptr<UpdateState>& state);
void start_update_thread(const std::shared_ptr<UpdateState>& state);

// Installs a downloaded update 400 ms from now, on a thread of its own.
void spawn_update_install(std::shared_ptr<UpdateControl> control);

// The run-event callback: installs a waiting update when the app exits.
void install_on_exit(platform::RunEvent event);

}  // namespace mw
