#pragma once

// What the screenshot tools of the signed-in main window share: a fund archive in the local database
// for the search, and the window signed in as a user of the stand-in service.

#include "local_service.h"
#include "sample_data.h"

#include "main_interface/main_window.h"
#include "options/option_config.h"
#include "services/account.h"

namespace shot_support {

// The first `count` sample funds into the local fund archive: after the main window is built, which
// opens the local database.
inline void fill_archive(int count)
{
    OptionConfig::DataList archive;
    for (int i = 0; i < count; ++i) {
        archive.append({SampleData::fund_code(i), SampleData::fund_pinyin(i), SampleData::fund_abbr(i),
                        SampleData::fund_type(i), SampleData::fund_pinyin_full_name(i)});
    }
    OptionConfig::batch_insert_fund_archive(archive);
}

// Signs `window` in as user `user_id` ("13800000001") of `service`, with a fresh token, in the remote
// data context, as a password sign-in does.
inline void sign_in(MainWindow &window, LocalService &service, int user_id)
{
    window.set_userinfo(
        services::UserInfo::from_fields({{QStringLiteral("access_token"), service.token_for(user_id)},
                                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                         {QStringLiteral("user_id"), user_id},
                                         {QStringLiteral("username"), QStringLiteral("13800000001")}}));
    window.set_data_context(QStringLiteral("remote"));
}

} // namespace shot_support
