// The list of every schema class of the project model and of the neighbouring classes its nodes hold.
#pragma once

#include <span>

struct SchemaClass;

// One descriptor per key group of the project vocabulary (in the vocabulary's order), then the least
// forms of the stream, menu and image classes. Constant; any thread may read it.
std::span<const SchemaClass* const> AllProjectSchemas() noexcept;
