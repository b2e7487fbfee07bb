/*
 * Drop hands the operation list to MoveListItem, and rename stores a comment only when it differs.
 */
#include "app/machining/OperationOrder.h"

#include "cam/ops/OpManager.h"

bool DropOperation(TOpManager& manager, int from, int to)
{
    return MoveListItem(manager.Operations, from, to);
}

bool RenameOperation(TOpManagerField& operation, const std::string& comment)
{
    if (operation.Comment == comment)
        return false;
    operation.Comment = comment;
    return true;
}
