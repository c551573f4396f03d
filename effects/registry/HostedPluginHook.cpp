#include "effects/registry/HostedPluginHook.h"

#include <atomic>

namespace HostedPluginHook
{
namespace
{
// Constant-initialised, so an install during another library's static
// initialisation is never undone by this file's own initialisation.
constinit std::atomic<CreateFunction> installedCreate { nullptr };
constinit std::atomic<NameFunction> installedName { nullptr };
} // namespace

void install (CreateFunction createFunction, NameFunction nameFunction) noexcept
{
    installedCreate.store (createFunction);
    installedName.store (nameFunction);
}

void create (std::unique_ptr<InsertEffect>& out, int code, juce::String& error)
{
    out.reset();
    if (auto* function = installedCreate.load())
    {
        function (out, code, error);
        return;
    }
    error = notKnownError;
}

juce::String name (int code)
{
    if (auto* function = installedName.load())
        return function (code);
    return {};
}
} // namespace HostedPluginHook
