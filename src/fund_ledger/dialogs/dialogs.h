#pragma once

// The ledger dialogs the ledger pages open. Each is run on the stack (or deleted after exec()).
//  - TransactionDialog: purchase, add ("添加基金" / "加仓") or edit (fill_from_record)
//  - RedemptionDialog: redemption, add or edit (RedemptionDialog::for_record)
//  - ConversionDialog: conversion, add or edit of a stored "转出" record (ConversionDialog::for_record)
//  - DividendDialog: dividend, add or edit of a stored "分红" record (DividendDialog::for_record)
//  - DeleteDialog: deletes a holding and its transactions (set holding_id)
//  - LedgerEditDialog: creates a ledger or edits its name and remark

#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
