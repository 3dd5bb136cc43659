<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutBasicWidget</name>
    <message>
        <source>Website: %1</source>
        <translation>网站：%1</translation>
    </message>
    <message>
        <source>E-mail: %1</source>
        <translation>电子邮箱：%1</translation>
    </message>
    <message>
        <source>Operating System Information:</source>
        <translation>操作系统信息：</translation>
    </message>
    <message>
        <source>Operating System Type:%1</source>
        <translation>操作系统类型：%1</translation>
    </message>
    <message>
        <source>Operating system bit version:%1</source>
        <translation>操作系统位数：%1</translation>
    </message>
    <message>
        <source>System Kernel：%1 %2</source>
        <translation>系统内核：%1 %2</translation>
    </message>
    <message>
        <source>Processor architecture:%1</source>
        <translation>处理器架构：%1</translation>
    </message>
    <message>
        <source>Compiler Processor Architecture:%1</source>
        <translation>编译处理器架构：%1</translation>
    </message>
    <message>
        <source>Processor Information:%1</source>
        <translation>处理器信息：%1</translation>
    </message>
    <message>
        <source>Application Binary Interface type%1</source>
        <translation>应用程序二进制接口类型%1</translation>
    </message>
    <message>
        <source>%1 Information:</source>
        <translation>%1 信息：</translation>
    </message>
    <message>
        <source>%1 Version:%2</source>
        <translation>%1 版本：%2</translation>
    </message>
    <message>
        <source>%1 Compiler:%2</source>
        <translation>%1 编译器：%2</translation>
    </message>
    <message>
        <source>%1 Achieve:%2</source>
        <translation>%1 实现：%2</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>AboutDiscuss</name>
    <message>
        <source>Open the link to join the group chat [ReridaZuzur Official Group]:%1</source>
        <translation>打开链接加入群聊【ReridaZuzur 官方群】：%1</translation>
    </message>
</context>
<context>
    <name>AboutWidget</name>
    <message>
        <source>Basic</source>
        <translation>基本信息</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>更新日志</translation>
    </message>
</context>
<context>
    <name>FeedbackDialog</name>
    <message>
        <source>User Feedback</source>
        <translation>用户反馈</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>please sign in before sending feedback</source>
        <translation>请先登录再提交反馈</translation>
    </message>
    <message>
        <source>the service answered with status %1</source>
        <translation>服务器返回状态码 %1</translation>
    </message>
    <message>
        <source>Phone number:</source>
        <translation>手机号码：</translation>
    </message>
    <message>
        <source>Feedback content:</source>
        <translation>反馈内容：</translation>
    </message>
    <message>
        <source>Failed to submit feedback:%1</source>
        <translation>提交反馈失败：%1</translation>
    </message>
    <message>
        <source>Failed to submit feedback:</source>
        <translation>提交反馈失败：</translation>
    </message>
    <message>
        <source>Thank you for your feedback. We will take your comments seriously and respond accordingly. Thanks again!</source>
        <translation>感谢您的反馈，我们会认真对待您的意见并及时回复，再次感谢!</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>正在发送…</translation>
    </message>
    <message>
        <source>Your feedback has been sent; closing the window does not withdraw it. Its outcome will be shown when it comes.</source>
        <translation>反馈已发送, 关闭窗口不会撤销它; 结果到达时会告知您。</translation>
    </message>
    <message>
        <source>The request timed out and its outcome is unknown: the service may have received your feedback. Please do not send it again.</source>
        <translation>请求超时, 结果未知：服务可能已收到您的反馈, 请勿重复提交。</translation>
    </message>
    <message>
        <source>No whole reply came and the outcome is unknown: the service may have received your feedback. Please do not send it again.</source>
        <translation>未收到完整的应答, 结果未知：服务可能已收到您的反馈, 请勿重复提交。</translation>
    </message>
    <message>
        <source>Your last feedback is on its way or its outcome is unknown: another can be sent once its outcome is known, or after you sign in again.</source>
        <translation>上一条反馈正在发送或结果未知: 结果明确后, 或重新登录后, 才能再次提交。</translation>
    </message>
</context>
<context>
    <name>FundArchiveSyncWorker</name>
    <message>
        <source>开始同步基金档案...</source>
        <translation>开始同步基金档案...</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>塔梅基金</source>
        <translation>塔梅基金</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Close current tab</source>
        <translation>关闭当前标签页</translation>
    </message>
    <message>
        <source>Close other tabs</source>
        <translation>关闭其他标签页</translation>
    </message>
    <message>
        <source>Close all tabs</source>
        <translation>关闭全部标签页</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>注销登录</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>About ZoduruRoze</source>
        <translation>关于塔梅基金</translation>
    </message>
    <message>
        <source>Check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>Visit website</source>
        <translation>访问官网</translation>
    </message>
    <message>
        <source>Visit blog</source>
        <translation>访问博客</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Synchronized completion, time used: %1 s.</source>
        <translation>同步完成,用时：%1秒.</translation>
    </message>
    <message>
        <source>Synchronization stored nothing, time used: %1 s. See the log.</source>
        <translation>同步未保存任何数据,用时：%1秒,详见日志。</translation>
    </message>
    <message>
        <source>Synchronization incomplete: %1 of %2 lists stored, time used: %3 s. See the log.</source>
        <translation>同步未完成：%2 项数据中 %1 项已保存,用时：%3秒,详见日志。</translation>
    </message>
    <message>
        <source>Synchronized completion, time used: %1 s. Rows left out as unreadable: %2.</source>
        <translation>同步完成,用时：%1秒.略过无法读取的数据 %2 行。</translation>
    </message>
    <message>
        <source>Data request failed</source>
        <translation>数据请求失败</translation>
    </message>
    <message>
        <source>Data request error, synchronization stopped: %1</source>
        <translation>请求数据异常，同步中断：%1</translation>
    </message>
    <message>
        <source>The local database cannot be written, so synchronized data and followed funds cannot be kept. Please check that this directory can be written:%1 (%2)</source>
        <translation>本地数据库无法写入，同步的数据和关注的基金都无法保存。请检查此目录是否可写：%1 (%2)</translation>
    </message>
    <message>
        <source>The local database lacks its tables and they could not be made from the template:%1 (%2)</source>
        <translation>本地数据库缺少数据表，且无法从模板创建：%1 (%2)</translation>
    </message>
    <message>
        <source>The last data synchronization did not finish. Synchronize the data again now?</source>
        <translation>上次数据同步未完成，请确认是否立即重新同步数据？</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Failed to create the local directory. Please check if you have write permission for this directory:%1</source>
        <translation>本地创建目录失败，请确认对于该目录是否有写入权限:%1</translation>
    </message>
    <message>
        <source>Help(&amp;H)</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>Check version - data request failed:</source>
        <translation>检查版本-数据请求失败：</translation>
    </message>
    <message>
        <source>The current software version is not the latest version!
The latest version is V%1(Internal version number:%2)，
Update Details:
%3
Click to confirm and download......</source>
        <translation>当前软件版本不是最新版本!
最新版本为 V%1(内部版本号：%2)，
更新内容：
%3
点击确定开始下载......</translation>
    </message>
    <message>
        <source>ZoduruRoze - Friendly Reminder:</source>
        <translation>塔梅基金-温馨提示：</translation>
    </message>
    <message>
        <source>the program&apos;s database template %1 is missing or cannot be read</source>
        <translation>程序自带的数据库模板 %1 缺失或无法读取</translation>
    </message>
    <message>
        <source>the folder cannot be written</source>
        <translation>目录不可写入</translation>
    </message>
    <message>
        <source>writing the file failed; the disk may be full</source>
        <translation>文件写入失败，磁盘可能已满</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>文件只读</translation>
    </message>
    <message>
        <source>there is no permission to use the file</source>
        <translation>没有使用此文件的权限</translation>
    </message>
    <message>
        <source>another program is using the database</source>
        <translation>数据库正被其他程序使用</translation>
    </message>
    <message>
        <source>the database is read-only</source>
        <translation>数据库只读</translation>
    </message>
    <message>
        <source>reading or writing the disk failed</source>
        <translation>读写磁盘出错</translation>
    </message>
    <message>
        <source>the file is damaged or is not a database</source>
        <translation>文件已损坏或不是数据库</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>无法打开此文件</translation>
    </message>
    <message>
        <source>the database lacks tables or does not match the program</source>
        <translation>数据库缺少数据表或与程序不符</translation>
    </message>
    <message>
        <source>the data do not meet the database&apos;s constraints</source>
        <translation>数据不符合数据库的约束</translation>
    </message>
    <message>
        <source>database error %1</source>
        <translation>数据库错误 %1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>A file stands where the local data folder should be, so the folder cannot be made. Please move or rename this file:%1</source>
        <translation>本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：%1</translation>
    </message>
    <message>
        <source>Failed to initialize the configuration data file. Please check if the directory has the necessary permissions:%1 (%2)</source>
        <translation>初始化配置数据文件失败，请确认该目录是否具有相应权限：%1 (%2)</translation>
    </message>
    <message>
        <source>The local database could not be read as a database, and it could not be moved aside to make a new one:%1 (%2)</source>
        <translation>本地数据库无法作为数据库读取，也无法将其移开以新建数据库：%1 (%2)</translation>
    </message>
    <message>
        <source>renaming the file failed</source>
        <translation>文件改名失败</translation>
    </message>
    <message>
        <source>The local database could not be read as a database. It has been kept as %1, but a new one could not be made from the template:%2 (%3)</source>
        <translation>本地数据库无法作为数据库读取，已保留为 %1，但无法从模板新建数据库：%2 (%3)</translation>
    </message>
    <message>
        <source>a folder stands where the database file should be</source>
        <translation>此位置是一个目录，而不是数据库文件</translation>
    </message>
    <message>
        <source>Failed to open configuration database:(%1) (%2)</source>
        <translation>打开配置数据库失败：(%1) (%2)</translation>
    </message>
    <message>
        <source>The local database could not be read as a database. It has been kept as %1, and a new one has been made from the template:%2</source>
        <translation>本地数据库无法作为数据库读取，已保留为 %1，并已从模板新建数据库：%2</translation>
    </message>
    <message>
        <source>The newest %1 damaged databases are kept in the folder %2.</source>
        <translation>已损坏的数据库只保留最新的 %1 个，位于目录 %2。</translation>
    </message>
    <message>
        <source>The older damaged database %1 has been deleted.</source>
        <translation>已删除更早的损坏数据库 %1。</translation>
    </message>
    <message>
        <source>The older damaged database %1 could not be deleted.</source>
        <translation>更早的损坏数据库 %1 未能删除。</translation>
    </message>
</context>
<context>
    <name>StartWidget</name>
    <message>
        <source>Need help</source>
        <translation>需要帮助</translation>
    </message>
</context>
<context>
    <name>TitleBarButton</name>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
</context>
</TS>
