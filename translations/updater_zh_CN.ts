<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DownloadThread</name>
    <message>
        <source>Update file download complete</source>
        <translation>更新文件下载完成</translation>
    </message>
    <message>
        <source>no destination file</source>
        <translation>没有目标文件</translation>
    </message>
    <message>
        <source>the server answered with status %1</source>
        <translation>服务器返回状态码 %1</translation>
    </message>
    <message>
        <source>the server did not announce the file size</source>
        <translation>服务器没有告知文件大小</translation>
    </message>
    <message>
        <source>the download was cancelled</source>
        <translation>下载已取消</translation>
    </message>
    <message>
        <source>The file has been downloaded:(%1 Byte/%2 Byte) %3%</source>
        <translation>文件已下载：(%1 字节/%2 字节) %3%</translation>
    </message>
    <message>
        <source>Downloading update files...</source>
        <translation>正在下载更新文件...</translation>
    </message>
    <message>
        <source>Failed to update file:%1</source>
        <translation>更新文件失败：%1</translation>
    </message>
    <message>
        <source>the download address is not a secure (https) address: %1</source>
        <translation>下载地址不是安全的(https)地址：%1</translation>
    </message>
    <message>
        <source>the file arrived incomplete (%1/%2)</source>
        <translation>文件下载不完整 (%1/%2)</translation>
    </message>
    <message>
        <source>the old file cannot be replaced: %1</source>
        <translation>无法替换旧文件：%1</translation>
    </message>
    <message>
        <source>the file cannot be written: %1</source>
        <translation>无法写入文件：%1</translation>
    </message>
</context>
<context>
    <name>InstallerVerifier</name>
    <message>
        <source>the signer is unknown</source>
        <translation>无法确认签名者</translation>
    </message>
    <message>
        <source>the installer file is missing</source>
        <translation>安装包文件不存在</translation>
    </message>
    <message>
        <source>the installer&apos;s signature cannot be checked on this system</source>
        <translation>当前系统无法校验安装包签名</translation>
    </message>
    <message>
        <source>the signature is missing or not valid (0x%1)</source>
        <translation>安装包没有签名或签名无效 (0x%1)</translation>
    </message>
    <message>
        <source>signed by an unexpected publisher (%1)</source>
        <translation>签名者不是预期的发布者 (%1)</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Updater</source>
        <translation>更新程序</translation>
    </message>
    <message>
        <source>Check update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Start download</source>
        <translation>开始下载</translation>
    </message>
    <message>
        <source>Close this app and install the update</source>
        <translation>关闭程序并安装更新</translation>
    </message>
    <message>
        <source>the version information cannot be read</source>
        <translation>无法读取版本信息</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Download complete</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>the download has not finished</source>
        <translation>下载尚未完成</translation>
    </message>
    <message>
        <source>no installer has been downloaded</source>
        <translation>尚未下载安装包</translation>
    </message>
    <message>
        <source>the installer could not be started</source>
        <translation>无法启动安装程序</translation>
    </message>
    <message>
        <source> Download progress:%p%</source>
        <translation> 下载进度：%p%</translation>
    </message>
    <message>
        <source>Check version - data request failed:</source>
        <translation>检查版本 - 数据请求失败：</translation>
    </message>
    <message>
        <source>Check version - data request failed:%1</source>
        <translation>检查版本 - 数据请求失败：%1</translation>
    </message>
    <message>
        <source>Congratulations! You are now using the latest version.</source>
        <translation>恭喜！您正在使用最新版本.</translation>
    </message>
    <message>
        <source>ZoduruRoze - Friendly Reminder:,
    The current software version is not the latest version!
    
The latest version is V%1(Internal version number:%2)，
    
Update details:
%3
    </source>
        <translation>塔梅基金 - 温馨提示：,
    当前软件版本不是最新版本!
    
最新版本为 V%1(内部版本号：%2)，
    
更新详情：
%3
    </translation>
    </message>
    <message>
        <source>Failed to create the local directory. Please check if you have write permission for this directory:%1</source>
        <translation>创建本地目录失败，请确认对该目录是否有写入权限：%1</translation>
    </message>
    <message>
        <source>(%1)No write permission.</source>
        <translation>(%1)没有写入权限.</translation>
    </message>
    <message>
        <source>Failed to run the installer:%1</source>
        <translation>运行安装程序失败：%1</translation>
    </message>
    <message>
        <source>A file stands where the local data folder should be, so the folder cannot be made. Please move or rename this file:%1</source>
        <translation>本地数据目录的位置上有一个同名文件，无法创建目录。请移走或重命名此文件：%1</translation>
    </message>
    <message>
        <source>(%1)A file stands where the folder should be.</source>
        <translation>(%1)此位置上有一个同名文件，无法创建目录.</translation>
    </message>
</context>
</TS>
