<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <source>Help</source>
        <translation>帮助</translation>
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
        <source>Failed to create the local directory. Please check if you have write permission for this directory</source>
        <translation>本地创建目录失败，请确认对于该目录是否有写入权限</translation>
    </message>
    <message>
        <source>Failed to initialize the configuration data file. Please check if the directory has the necessary permissions</source>
        <translation>初始化配置数据文件失败，请确认该目录是否具有相应权限</translation>
    </message>
    <message>
        <source>Failed to open configuration database</source>
        <translation>打开配置数据库失败</translation>
    </message>
    <message>
        <source>Check version - data request failed</source>
        <translation>检查版本-数据请求失败</translation>
    </message>
    <message>
        <source>The current software version is not the latest version</source>
        <translation>当前软件版本不是最新版本</translation>
    </message>
    <message>
        <source>The latest version is</source>
        <translation>最新版本为</translation>
    </message>
    <message>
        <source>Internal version number</source>
        <translation>内部版本号</translation>
    </message>
    <message>
        <source>Update Details</source>
        <translation>更新内容</translation>
    </message>
    <message>
        <source>Click to confirm and download</source>
        <translation>点击确定开始下载</translation>
    </message>
    <message>
        <source>ZoduruRoze - Friendly Reminder</source>
        <translation>塔梅基金-温馨提示</translation>
    </message>
</context>
</TS>
