<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Data request failed</source>
        <translation>数据请求失败</translation>
    </message>
    <message>
        <source>Synchronized completion</source>
        <translation>同步完成</translation>
    </message>
</context>
<context>
    <name>FundArchiveSyncWorker</name>
    <message>
        <source>开始同步基金档案...</source>
        <translation>开始同步基金档案...</translation>
    </message>
</context>
</TS>
