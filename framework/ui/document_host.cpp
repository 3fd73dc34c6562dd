#include "framework/ui/document_host.h"

#include "core/program_state.h"

namespace {

DocumentHost* host = nullptr;

const ProgramStateJoin kJoin([] { host = nullptr; });

}  // namespace

DocumentHost* CurrentDocumentHost() { return host; }

void SetDocumentHost(DocumentHost* new_host) { host = new_host; }
