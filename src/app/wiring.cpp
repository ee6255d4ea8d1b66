// wiring.cpp: each layer's hooks handed to the layers below it, and the command table to the
// dispatcher, before main runs (and before any test), in this order.
#include "app/command_table.h"
#include "model/notify.h"
#include "model/positions_notice.h"
#include "model/subdivision_level.h"
#include "modelling/subdivision.h"
#include "shell/dispatcher.h"
#include "shell/status.h"
#include "shell/tcl_bridge.h"
#include "view/object_buffers.h"
#include "view/view.h"

namespace {

bool wire_subsystems()
{
    UiHooks ui = *tcl_ui_hooks();
    ui.status = refresh_status_fields;
    install_ui_hooks(&ui);
    install_view_hooks(view_list_hooks());
    install_positions_moved_hook(object_positions_moved);
    install_subdivision_hooks(subdivision_cache_hooks());
    const CommandTable table = {commands, num_commands, command_only_reads};
    use_command_table(&table);
    return true;
}

[[maybe_unused]] const bool kWired = wire_subsystems();

} // namespace
