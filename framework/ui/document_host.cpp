/*
 * Keeps one program-wide host pointer, null until set and never deleted here; the ProgramStateJoin
 * callback nulls it.
 */
#include "framework/ui/document_host.h"

#include "core/program_state.h"

namespace {

DocumentHost* hostDocumentHost = nullptr;

const ProgramStateJoin kDocumentHostReset([] { hostDocumentHost = nullptr; });

}  // namespace

DocumentHost* CurrentDocumentHost() { return hostDocumentHost; }

void SetDocumentHost(DocumentHost* new_host) { hostDocumentHost = new_host; }
